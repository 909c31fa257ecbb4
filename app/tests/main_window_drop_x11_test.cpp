// The main window on a real X server: files dragged from another program's window land in the
// list, and the convert button runs a real conversion beside the sources.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QCursor>
#include <QProcess>
#include <QWindow>

#include <cstdlib>
#include <functional>
#include <memory>

#include "app/main_window.hpp"
#include "app/window_road.hpp"
#include "core/translate.hpp"
#include "fixtures.hpp"
#include "window_x11_support.hpp"
#include "qv/test_support.hpp"
#include "tarvoui_view/view.hpp"

namespace app_test {
namespace {

// Moves in small steps so the drag source sends its positions and we answer them.
void glide_to(QPoint from, QPoint to) {
  constexpr int STEPS = 12;
  for (int i = 1; i <= STEPS; ++i) {
    const QPoint at = from + (to - from) * i / STEPS;
    xdotool({"mousemove", QString::number(at.x()), QString::number(at.y())});
    QCoreApplication::processEvents(QEventLoop::AllEvents, 30);
  }
}

TEST(MainWindowX11, DraggedFilesAreListedAndConvertToPngBesideTheirSources) {
  qv::test::TempDir dir;
  setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
  core::set_language("en");
  const auto a = make_photo(dir / "a.jpg"), b = make_photo(dir / "b.jpg");

  app::MainState state;
  state.format = "PNG";
  state.theme = "light";
  app::MainWindow window(std::move(state), false);
  ASSERT_TRUE(window.ready());
  window.move(420, 80);
  window.show();
  ASSERT_TRUE(spin_until([&] { return exposed(window); }));

  QProcess source;
  source.start(QV_DRAG_SOURCE_BINARY, {QString::fromStdString(a.string()), QString::fromStdString(b.string())});
  ASSERT_TRUE(source.waitForStarted(5000));
  xdotool({"search", "--sync", "--onlyvisible", "--name", "^drag source$", "mousemove", "--window", "%1", "100", "100"});
  xdotool({"mousedown", "1"});
  const QPoint start = QCursor::pos();
  const QPoint target = window.mapToGlobal(QPoint(window.width() / 2, window.height() / 3));
  glide_to(start + QPoint(20, 20), target);
  xdotool({"mouseup", "1"});
  const bool listed = spin_until([&] { return window.state().list.entries.size() == 2; });
  ASSERT_TRUE(listed) << "both files listed; source said " << source.readAllStandardOutput().toStdString()
                      << " from " << start.x() << "," << start.y() << " to " << target.x() << "," << target.y();
  // The source may have ended while the wait above ran the event loop, and waitForFinished
  // answers false for a process already seen to end.
  ASSERT_TRUE(source.state() == QProcess::NotRunning || source.waitForFinished(15000));
  EXPECT_EQ(source.readAllStandardOutput().trimmed().toStdString(), "copy");

  // The convert button, clicked where the page put it.
  const auto button = window.document()->element_by_id("start");
  ASSERT_TRUE(button);
  click_at(element_on_screen(window, window.document_origin(), *button));
  // The run may end before the click's settling time is over: its results are what counts.
  const auto all_succeeded = [&] {
    for (const auto& entry : window.state().list.entries)
      if (entry.state != 2) return false;
    return true;
  };
  ASSERT_TRUE(spin_until([&] { return !window.state().converting && all_succeeded(); }, 60000))
      << "the click ran a conversion";
  for (const char* name : {"a.png", "b.png"}) {
    ASSERT_TRUE(fs::exists(dir / name)) << name;
    const Identity id = identify(dir / name);
    EXPECT_EQ(id.format, "PNG") << name;
    EXPECT_EQ(id.width, 64) << name;
  }
}

}  // namespace
}  // namespace app_test

int main(int argc, char** argv) { return app_test::run_window_tests(argc, argv); }
