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
#include "qv/test_support.hpp"
#include "tarvoui_view/view.hpp"

namespace app_test {
namespace {

bool spin_until(const std::function<bool()>& done, int timeout_ms = 10000) {
  QElapsedTimer waited;
  waited.start();
  while (!done()) {
    if (waited.elapsed() > timeout_ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

void xdotool(const QStringList& args) { ASSERT_EQ(QProcess::execute("xdotool", args), 0) << args.join(' ').toStdString(); }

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
  app::MainWindow window(std::move(state), app::main_look("light"), false);
  ASSERT_TRUE(window.ready());
  window.move(420, 80);
  window.show();
  ASSERT_TRUE(spin_until([&] { return window.isVisible() && window.windowHandle() && window.windowHandle()->isExposed(); }));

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
  ASSERT_TRUE(source.waitForFinished(5000));
  EXPECT_EQ(source.readAllStandardOutput().trimmed().toStdString(), "copy");

  // The convert button, clicked where the page put it.
  const auto button = window.document()->element_by_id("start");
  ASSERT_TRUE(button);
  const tui_rect r = button->rect();
  const QPoint at = window.mapToGlobal(QPoint(static_cast<int>(r.x + r.width / 2), static_cast<int>(r.y + r.height / 2)));
  xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
  ASSERT_TRUE(spin_until([&] { return window.state().converting; })) << "the click started a run";
  ASSERT_TRUE(spin_until([&] { return !window.state().converting; }, 60000));
  for (const char* name : {"a.png", "b.png"}) {
    ASSERT_TRUE(fs::exists(dir / name)) << name;
    const Identity id = identify(dir / name);
    EXPECT_EQ(id.format, "PNG") << name;
    EXPECT_EQ(id.width, 64) << name;
  }
  for (const auto& entry : window.state().list.entries) EXPECT_EQ(entry.state, 2) << entry.name;
}

}  // namespace
}  // namespace app_test

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  // Kept to the end of the process: unloading the platform plugin at exit hides what it still
  // holds from the leak check.
  static int qt_argc = argc;
  static QApplication* application = new QApplication(qt_argc, argv);
  (void)application;
  tarvoui_view::install_qt_services();
  return RUN_ALL_TESTS();
}
