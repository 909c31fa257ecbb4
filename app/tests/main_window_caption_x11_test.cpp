// The main window's caption on a real X server with a window manager: its settings button opens
// the preferences (the main window blocked meanwhile, Escape closing them), a value changed
// there by real input lands in the settings file, and the band moves, minimises and closes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>

#include <cstdlib>

#include "app/main_window.hpp"
#include "app/prefs_window.hpp"
#include "app/window_seams.hpp"
#include "core/settings.hpp"
#include "core/translate.hpp"
#include "prefs_probe.hpp"
#include "qv/test_support.hpp"
#include "tarvoui_view/view.hpp"
#include "window_x11_support.hpp"

namespace app_test {
namespace {

namespace fs = std::filesystem;
using tlib::CaptionButtonKind;

class MainWindowCaptionX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    setenv("QUORVANTIX_REGISTRY_DIR", (dir / "reg").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (dir / "run").c_str(), 1);
    fs::create_directories(dir / "run");
    fs::permissions(dir / "run", fs::perms::owner_all);
    core::set_language("en");
    app::MainState state;
    state.theme = "light";
    window = std::make_unique<app::MainWindow>(std::move(state), false);
    ASSERT_TRUE(window->ready());
    ASSERT_NE(window->caption(), nullptr);
    window->move(200, 120);
    window->show();
    ASSERT_TRUE(spin_until([&] { return exposed(*window); }));
  }
  void TearDown() override { window.reset(); }

  app::PrefsWindow* open_preferences_by_click() {
    click_at(caption_button_on_screen(*window->caption(), CaptionButtonKind::image));
    EXPECT_TRUE(spin_until([] { return app::preferences_window() && exposed(*app::preferences_window()); }))
        << "the settings button opened the preferences";
    return app::preferences_window();
  }

  qv::test::TempDir dir;
  std::unique_ptr<app::MainWindow> window;
};

TEST_F(MainWindowCaptionX11, TheSettingsButtonOpensThePreferencesOnceAndEscapeClosesThem) {
  app::PrefsWindow* prefs = open_preferences_by_click();
  ASSERT_NE(prefs, nullptr);
  EXPECT_FALSE(window->isEnabled());
  EXPECT_EQ(prefs->windowTitle().toStdString(), core::tr("환경설정"));
  // Its own caption: a dialog's, with only the close button.
  ASSERT_NE(prefs->caption(), nullptr);
  const auto buttons = prefs->caption()->geometry_now().buttons;
  ASSERT_EQ(buttons.size(), 1u);
  EXPECT_EQ(buttons.front().kind, CaptionButtonKind::close);
  // A second open brings the same window forward.
  app::open_prefs_window(*window);
  EXPECT_EQ(app::preferences_window(), prefs);

  ASSERT_TRUE(spin_until([&] { return prefs->isActiveWindow(); })) << "the preferences have the focus";
  xdotool({"key", "Escape"});
  ASSERT_TRUE(spin_until([] { return app::preferences_window() == nullptr; })) << "Escape closed them";
  EXPECT_TRUE(window->isEnabled());
}

TEST_F(MainWindowCaptionX11, AValueTickedInThePreferencesIsReadBackFromTheSettingsFile) {
  app::PrefsWindow* prefs = open_preferences_by_click();
  ASSERT_NE(prefs, nullptr);
  ui::Document& doc = *prefs->document();
  const QPoint origin = prefs->client_rect().topLeft();
  // Real clicks reach the page below the preferences caption: the categories switch panes.
  const auto about = doc.query_selector_all(".cat[data-cat=about]");
  ASSERT_EQ(about.size(), 1u);
  click_at(element_on_screen(*prefs, origin, about.front()));
  ASSERT_TRUE(spin_until([&] { return doc.element_by_id("pane-title")->text_content() == core::tr("정보"); }));
  click_at(element_on_screen(*prefs, origin, doc.query_selector_all(".cat[data-cat=general]").front()));
  ASSERT_TRUE(spin_until([&] { return doc.element_by_id("pane-title")->text_content() == core::tr("일반"); }));

  // A real click ticks a check box, and its change is stored at once.
  const auto box = doc.element_by_id("after-remove");
  ASSERT_TRUE(box);
  EXPECT_FALSE(box->is_checked());
  click_at(element_on_screen(*prefs, origin, *box));
  ASSERT_TRUE(spin_until([] { return core::setting_int(core::load_settings(), "after_remove", 0) == 1; }, 3000))
      << "the click stored after_remove";
  EXPECT_TRUE(box->is_checked());
  // The theme chosen there reaches the main window and its caption at once.
  (void)doc.element_by_id("theme")->set_value("midnight");
  prefs_probe::fire_change(doc.element_by_id("theme")->node());
  EXPECT_EQ(core::setting_str(core::load_settings(), "theme", ""), "midnight");
  EXPECT_EQ(window->state().theme, "midnight");
  EXPECT_EQ(window->document()->root().attribute("data-theme"), std::optional<std::string>("dark"));
  EXPECT_EQ(doc.root().attribute("data-theme"), std::optional<std::string>("dark"));
  EXPECT_TRUE(window->caption()->options().background_set);
  EXPECT_EQ(window->caption()->options().background, 0x0f1626u);
  EXPECT_EQ(prefs->caption()->options().background, 0x0f1626u);

  // Its close button closes it as Escape does.
  click_at(caption_button_on_screen(*prefs->caption(), CaptionButtonKind::close));
  ASSERT_TRUE(spin_until([] { return app::preferences_window() == nullptr; }));
  EXPECT_TRUE(window->isEnabled());
}

TEST_F(MainWindowCaptionX11, TheBandMovesTheWindowAndItsButtonsMinimiseAndClose) {
  spin_until([] { return false; }, 300);  // the window manager's placement settles
  const QRect before = window->geometry();
  // A point of the band clear of the title and the buttons.
  const tlib::CaptionGeometry g = window->caption()->geometry_now();
  const qreal s = window->caption()->dpi() / 96.0;
  const int free_x = int((g.title.left + g.title.right) / 2 / s) + 40;
  const QPoint from = window->caption()->mapToGlobal(QPoint(free_x, window->caption()->band_height() / 2));
  // The window manager takes over once the pointer crosses the drag threshold; from there the
  // window keeps its place under the pointer.
  const QPoint threshold(QApplication::startDragDistance(), 0);
  pointer_to(from);
  xdotool({"mousedown", "1"});
  pointer_to(from + threshold);
  for (int i = 1; i <= 4; ++i) pointer_to(from + threshold + QPoint(120, 80) * i / 4);
  xdotool({"mouseup", "1"});
  const QPoint moved = before.topLeft() + QPoint(120, 80);
  EXPECT_TRUE(spin_until([&] { return (window->geometry().topLeft() - moved).manhattanLength() <= 4; }, 3000))
      << "at " << window->x() << "," << window->y() << " instead of " << moved.x() << "," << moved.y();

  click_at(caption_button_on_screen(*window->caption(), CaptionButtonKind::minimise));
  EXPECT_TRUE(spin_until([&] { return window->isMinimized(); })) << "minimised";
  window->showNormal();
  ASSERT_TRUE(spin_until([&] { return exposed(*window) && !window->isMinimized(); }));

  // Idle, the close button closes at once, with no question.
  click_at(caption_button_on_screen(*window->caption(), CaptionButtonKind::close));
  EXPECT_TRUE(spin_until([&] { return !window->isVisible(); })) << "closed";
}

}  // namespace
}  // namespace app_test

int main(int argc, char** argv) { return app_test::run_window_tests(argc, argv); }
