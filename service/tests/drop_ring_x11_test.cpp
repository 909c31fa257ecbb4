// The drop ring end to end in a real X server: a Qt drag source in another process, keys and
// pointer driven by xdotool, the ring's window as the drop target and the real main program
// converting the dropped file.
#include <QApplication>
#include <QProcess>

#include <gtest/gtest.h>

#include "service/drop_ring_controller.hpp"
#include "service/drop_window.hpp"
#include "service/service_context.hpp"
#include "support/program_dir.hpp"
#include "support/qt_test_app.hpp"

namespace {

using namespace service;
namespace fs = std::filesystem;
using service_test::spin_until;

void xdotool(const QStringList& args) { ASSERT_EQ(QProcess::execute("xdotool", args), 0) << args.join(' ').toStdString(); }

class DropRingX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    service_test::test_app<QApplication>();
    ASSERT_TRUE(qv::test::run({"convert", "-size", "16x16", "xc:red", (program_.root() / "red.png").string()}).ok());
  }

  std::unique_ptr<DropRingController> controller(const fs::path& main_program) {
    context_.main_program = main_program;
    auto c = std::make_unique<DropRingController>(context_);
    EXPECT_TRUE(c->watching()) << "XFixes is there";
    return c;
  }

  // Starts a drag from the source window and taps Alt once the drag runs.
  void drag_and_tap(QProcess& source, const QStringList& args, DropRingController& c) {
    source.start(QV_DRAG_SOURCE_BINARY, args);
    ASSERT_TRUE(source.waitForStarted(5000));
    xdotool({"search", "--sync", "--onlyvisible", "--name", "^drag source$"});
    xdotool({"mousemove", "200", "200"});
    xdotool({"mousedown", "1"});
    ASSERT_TRUE(spin_until([&] { return c.model().gesture_active(); })) << "the drag start was seen";
    xdotool({"mousemove", "300", "300"});
    // The keys are sampled, not delivered as events: a key let go before a sample under a busy
    // machine would never be seen, so each is held until the ring has reacted to it.
    hold_key_until("alt", [&] { return c.model().phase() == RingPhase::Accepting; }, "Alt tap shows the ring");
  }

  void hold_key_until(const QString& key, const std::function<bool()>& reacted, const char* what) {
    xdotool({"keydown", key});
    const bool seen = spin_until(reacted);
    xdotool({"keyup", key});
    ASSERT_TRUE(seen) << what;
  }

  // Moves over the JPG sector in small steps, so that the source sends its positions.
  void move_over_jpg(DropRingController& c) {
    for (int dy = 0; dy <= 70; dy += 10) {
      xdotool({"mousemove", "300", QString::number(300 - dy)});
      QCoreApplication::processEvents(QEventLoop::AllEvents, 30);
    }
    ASSERT_TRUE(spin_until([&] { return c.model().hot_sector() == 0; })) << "JPG is hot";
  }

  service_test::ProgramDir program_;
  ServiceContext context_{LanguageState(false, [] { return std::optional<std::string>("en"); }),
                          TranslationTable::builtin(), ConfigSource(program_.config_file()),
                          MainProgramLauncher([] { return std::chrono::steady_clock::now(); }, [] { return false; },
                                              [] {}),
                          {}, "en"};
};

#ifdef QV_MAIN_BINARY
TEST_F(DropRingX11, AltTapShowsTheRingAndADropOnJpgConverts) {
  auto c = controller(QV_MAIN_BINARY);
  QProcess source;
  drag_and_tap(source, {QString::fromStdString((program_.root() / "red.png").string())}, *c);
  EXPECT_TRUE(c->window().isVisible());
  move_over_jpg(*c);
  xdotool({"mouseup", "1"});
  ASSERT_TRUE(spin_until([&] { return c->model().phase() == RingPhase::Converting; }))
      << "the drop was taken; phase " << static_cast<int>(c->model().phase()) << " files " << c->model().file_count()
      << " fade " << c->model().fade_start() << " hot " << c->model().hot_sector();
  // The source may have ended while the wait above ran the event loop, and waitForFinished
  // answers false for a process already seen to end.
  ASSERT_TRUE(source.state() == QProcess::NotRunning || source.waitForFinished(15000));
  EXPECT_EQ(source.readAllStandardOutput().trimmed().toStdString(), "copy");
  ASSERT_TRUE(spin_until([&] { return c->model().result() != RingResult::Running; }, 20000));
  EXPECT_EQ(c->model().result(), RingResult::Success);
  bool found = false;
  for (const auto& e : fs::recursive_directory_iterator(program_.root()))
    if (e.path().extension() == ".jpg") found = true;
  EXPECT_TRUE(found) << "the main program wrote the JPEG";
  ASSERT_TRUE(spin_until([&] { return c->model().phase() == RingPhase::Hidden; }, 5000)) << "the ring fades after the result";
}
#endif

TEST_F(DropRingX11, EscapeDuringARunCancelsIt) {
  setenv("QV_FAKE_MAIN_HOLD", "1", 1);
  setenv("QV_FAKE_MAIN_INPUT", (program_.root() / "input").c_str(), 1);
  auto c = controller(program_.dir() / "Quorvantix");
  QProcess source;
  drag_and_tap(source, {QString::fromStdString((program_.root() / "red.png").string())}, *c);
  move_over_jpg(*c);
  xdotool({"mouseup", "1"});
  ASSERT_TRUE(spin_until([&] { return c->model().phase() == RingPhase::Converting; }));
  ASSERT_TRUE(spin_until([&] { return fs::exists(program_.root() / "input"); }));
  hold_key_until("Escape", [&] { return c->model().fade_start() >= 0 || c->model().phase() == RingPhase::Hidden; },
                 "Escape cancels the run");
  ASSERT_TRUE(spin_until([&] { return qv::test::read_text(program_.root() / "input").ends_with("EOF\n"); }))
      << "the child saw the end of its input";
  EXPECT_EQ(program_.main_starts(), std::vector<std::string>{"/conv\tJPG"});
  ASSERT_TRUE(spin_until([&] { return c->model().phase() == RingPhase::Hidden; }));
  unsetenv("QV_FAKE_MAIN_HOLD");
}

TEST_F(DropRingX11, AMoveOnlyDragIsRefused) {
  auto c = controller(program_.dir() / "Quorvantix");
  QProcess source;
  drag_and_tap(source, {"--move-only", QString::fromStdString((program_.root() / "red.png").string())}, *c);
  move_over_jpg(*c);
  xdotool({"mouseup", "1"});
  ASSERT_TRUE(source.waitForFinished(5000));
  EXPECT_EQ(source.readAllStandardOutput().trimmed().toStdString(), "ignore");
  spin_until([&] { return c->model().phase() == RingPhase::Hidden; });
  EXPECT_NE(c->model().phase(), RingPhase::Converting);
  EXPECT_TRUE(program_.main_starts().empty()) << "no conversion started";
  EXPECT_TRUE(fs::exists(program_.root() / "red.png")) << "the source keeps its file";
}

}  // namespace
