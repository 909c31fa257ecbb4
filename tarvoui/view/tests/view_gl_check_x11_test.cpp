// The hardware GL check off the GUI thread: views present with the raster presenter while it
// runs, move to the GL presenter when it says yes, and the renderer record is kept as before.
#include <gtest/gtest.h>

#include <QScreen>
#include <QTest>
#include <QWidget>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <optional>

#include "device/registry_renderer_store.hpp"
#include "host/host.hpp"
#include "tarvoui_view/view.hpp"
#include "view_test_support.hpp"
#include "window/gl_check.hpp"
#include "window/qt_view.hpp"
#include "window/view_widget.hpp"

namespace {

constexpr int WIDTH = 200, HEIGHT = 120;

using tui_view_test::wait_until;

// A shown top-level window with one view in it.
struct Window {
  std::unique_ptr<QWidget> top = std::make_unique<QWidget>();
  tui_host* host = tui_host_create();

  Window() {
    const char* css = "html,body{margin:0}body{background:#3a6}";
    top->resize(WIDTH, HEIGHT);
    EXPECT_EQ(tui_load_css(host, css, std::strlen(css)), 0);
    EXPECT_EQ(tui_load_html(host, "<p>x</p>", 8), 0);
    EXPECT_EQ(tui_attach(host, top.get()), 0) << tui_last_error();
    tui_host_set_bounds(host, 0, 0, WIDTH, HEIGHT);
    top->show();
  }
  ~Window() {
    tui_host_destroy(host);
  }
  tui::QtView& view() { return tui::qt_view(host->view); }
  bool presented() { return !view().frame.isNull() && view().frames_painted > 0; }
};

struct GlCheckTest : ::testing::Test {
  qv::test::TempDir config;
  std::promise<bool> answer;

  void SetUp() override {
    // The renderer record lives in this test's own store.
    setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    unsetenv("TARVOUI_SOFTWARE");
    tui_view_test::app();
    tarvoui_view::install_qt_services();
    tui::force_presenter(tui::PresenterKind::Automatic);
    // The check waits for the test's answer, as a slow driver would.
    tui::set_hardware_check([gate = answer.get_future().share()](const tui::SurfaceSource& surface) {
      const bool hardware = gate.get();
      return surface() != nullptr && hardware;
    });
  }
  void TearDown() override {
    if (tui::hardware_check_running()) answer.set_value(false);
    tui::finish_hardware_check();
  }
  static std::optional<std::uint64_t> record(tui::RendererValue value) {
    return tui::RegistryRendererStore().get(value);
  }
};

TEST_F(GlCheckTest, TheFirstFrameIsPresentedBeforeTheCheckAnswersAndNoLeavesThingsAsTheyAre) {
  Window window;
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.top.get()));
  ASSERT_TRUE(wait_until([&] { return window.presented(); }));
  EXPECT_TRUE(tui::hardware_check_running());
  EXPECT_FALSE(window.view().widget->presents_with_gl());
  // The probe record is durable before the GPU is touched.
  EXPECT_EQ(tui::process_renderer_choice().probe_state(), tui::RendererChoice::Probe::Running);
  EXPECT_TRUE(record(tui::RendererValue::Probe));

  answer.set_value(false);
  ASSERT_TRUE(wait_until([] { return !tui::hardware_check_running(); }));
  EXPECT_FALSE(window.view().widget->presents_with_gl());
  EXPECT_EQ(tui::process_renderer_choice().probe_state(), tui::RendererChoice::Probe::Decided);
  EXPECT_FALSE(tui::process_renderer_choice().gpu_in_use());
  // A failed hardware attempt holds for this run only.
  EXPECT_FALSE(record(tui::RendererValue::Probe));
  EXPECT_FALSE(record(tui::RendererValue::Software));
  EXPECT_EQ(std::getenv("TLIB_RESTART_ON_CRASH"), nullptr);
  // Later views do not ask again.
  Window later;
  EXPECT_FALSE(tui::hardware_check_running());
  EXPECT_FALSE(later.view().widget->presents_with_gl());
}

TEST_F(GlCheckTest, HardwareMovesLiveViewsToTheGlPresenterAndSkipsDestroyedOnes) {
  Window kept;
  auto gone = std::make_unique<Window>();
  ASSERT_TRUE(wait_until([&] { return kept.presented() && gone->presented(); }));
  gone.reset();  // destroyed while the check runs: the answer must not touch it

  answer.set_value(true);
  ASSERT_TRUE(wait_until([] { return !tui::hardware_check_running(); }));
  ASSERT_TRUE(kept.view().widget->presents_with_gl());
  EXPECT_TRUE(tui::process_renderer_choice().gpu_in_use());
  // The probe now watches the first seconds on the GPU.
  EXPECT_EQ(tui::process_renderer_choice().probe_state(), tui::RendererChoice::Probe::Running);
  EXPECT_TRUE(record(tui::RendererValue::Probe));
  ASSERT_NE(std::getenv("TLIB_RESTART_ON_CRASH"), nullptr);
  EXPECT_STREQ(std::getenv("TLIB_RESTART_ON_CRASH"), "1");

  // The shown view keeps presenting its frames through GL.
  const int before = kept.view().frames_painted;
  tui_host_set_bounds(kept.host, 0, 0, WIDTH, HEIGHT - 20);
  ASSERT_TRUE(wait_until([&] { return kept.view().frames_painted > before; }));
  EXPECT_TRUE(kept.view().widget->presents_with_gl());
  QColor shown;
  EXPECT_TRUE(wait_until([&] {
    const QImage grabbed = kept.top->screen()->grabWindow(kept.top->winId()).toImage();
    shown = grabbed.pixelColor(WIDTH / 2, HEIGHT - 30);
    return shown == QColor(0x33, 0xaa, 0x66);
  })) << shown.name().toStdString();

  // A view made after the answer presents through GL at once.
  Window later;
  EXPECT_TRUE(later.view().widget->presents_with_gl());
}

TEST_F(GlCheckTest, AForcedPresenterWinsAtOnceWithoutACheck) {
  tui::force_presenter(tui::PresenterKind::OpenGl);
  Window window;
  EXPECT_TRUE(window.view().widget->presents_with_gl());
  EXPECT_FALSE(tui::hardware_check_running());
  EXPECT_EQ(tui::process_renderer_choice().probe_state(), tui::RendererChoice::Probe::Undecided);
}

// An application that ends while the check waits for its surface: the worker is joined without
// a hang, and the probe ends, since the run did not die on the GPU.
TEST(GlCheckAtExit, TheEndOfTheApplicationJoinsTheWorkerAndEndsTheProbe) {
  qv::test::TempDir config;
  setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
  unsetenv("TARVOUI_SOFTWARE");
  tui::set_hardware_check([](const tui::SurfaceSource& surface) { return surface() != nullptr; });
  {
    int argc = 1;
    char name[] = "gl_check_at_exit";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    tarvoui_view::install_qt_services();
    tui::force_presenter(tui::PresenterKind::Automatic);
    Window window;  // no event is processed: the surface is never made
    EXPECT_TRUE(tui::hardware_check_running());
    EXPECT_TRUE(tui::RegistryRendererStore().get(tui::RendererValue::Probe));
  }
  EXPECT_FALSE(tui::hardware_check_running());
  EXPECT_EQ(tui::process_renderer_choice().probe_state(), tui::RendererChoice::Probe::Decided);
  EXPECT_FALSE(tui::RegistryRendererStore().get(tui::RendererValue::Probe));
  EXPECT_FALSE(tui::RegistryRendererStore().get(tui::RendererValue::Software));
}

}  // namespace
