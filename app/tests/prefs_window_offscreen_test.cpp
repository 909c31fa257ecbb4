// The preferences window on Qt's offscreen platform: opening and closing, the page's contents,
// and what each control stores, driven by the events a user's input fires.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>

#include <cstdlib>

#include "app/prefs_window.hpp"
#include "core/settings.hpp"
#include "prefs_test_support.hpp"
#include "core/translate.hpp"
#include "platform/instance/instance.hpp"
#include "platform/instance/instance_server.hpp"
#include "prefs_probe.hpp"
#include "qv/test_support.hpp"

namespace app_test {
namespace {

namespace fs = std::filesystem;

// Runs the Qt event loop in slices of up to 20 ms until the condition holds or the time is up. The
// condition is asked once more at the end, so one that became true during the last slice still
// counts.
bool pump_until(const std::function<bool()>& done, int ms = 3000) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

class PrefsWindowTest : public ::testing::Test {
 protected:
  // Settings, registry and runtime folder all lie in the temporary folder, so neither the user's
  // settings nor the sockets of a running program are touched.
  void SetUp() override {
    setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
    setenv("QUORVANTIX_REGISTRY_DIR", (dir_ / "reg").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (dir_ / "run").c_str(), 1);
    fs::create_directories(dir_ / "run");
    // The runtime folder is private to its owner, as the XDG rules demand of XDG_RUNTIME_DIR.
    fs::permissions(dir_ / "run", fs::perms::owner_all);
    // The language is shared by the whole process, so each test sets it again and does not depend
    // on what an earlier one left.
    core::set_language("ko");
    main_.resize(429, 483);
    main_.show();
  }
  void TearDown() override {
    // A test may end with the window still open. It is deleted here, while main_ still exists, so
    // that the next test opens a new one.
    if (auto* w = app::preferences_window()) delete w;
  }
  // The tests call this before open(), so that the page is filled from the file when it is built.
  void write_settings(const std::string& text) {
    fs::create_directories(dir_ / "config" / "Quorvantix");
    qv::test::write_bytes(dir_ / "config" / "Quorvantix" / "Quorvantix.toml", text);
  }
  std::string stored(std::string_view key) const { return stored_setting(key); }
  // Opens the window and returns its document. Hooks the test has set are kept and only missing
  // ones are filled in: tray notices are counted, and the service program is reported as not
  // found.
  ui::Document& open(app::PrefsHooks hooks = {}) {
    hooks.notify_tray = hooks.notify_tray ? hooks.notify_tray : [this] { ++tray_notices_; };
    if (!hooks.service_program) hooks.service_program = [] { return std::optional<fs::path>(); };
    app::open_preferences(&main_, std::move(hooks));
    auto* w = app::preferences_window();
    EXPECT_NE(w, nullptr);
    return *w->document();
  }
  // Looks the element up anew on each call through the current window, so it needs an open one.
  ui::Element by_id(std::string_view id) {
    auto e = app::preferences_window()->document()->element_by_id(id);
    EXPECT_TRUE(e.has_value()) << id;
    return *e;
  }
  // Types a value into a field or picks an option, then leaves it: "input", then "change".
  void enter(std::string_view id, std::string_view value) {
    const auto e = by_id(id);
    (void)e.set_value(value);
    prefs_probe::fire_input(e.node());
    prefs_probe::fire_change(e.node());
  }
  // Sets the box and then fires the change event, because the page stores a value in its listener.
  void tick(std::string_view id, bool on) {
    const auto e = by_id(id);
    e.set_checked(on);
    prefs_probe::fire_change(e.node());
  }
  std::vector<std::string> option_values(std::string_view id) {
    std::vector<std::string> out;
    // Visits the direct children only and skips the text nodes between the options.
    for (tui_node* n = tui_first_child(by_id(id).node()); n; n = tui_next_sibling(n))
      if (!tui_is_text(n)) out.push_back(ui::Element(*app::preferences_window()->document(), n).value());
    return out;
  }

  // Declared first and so destroyed last: the folder is still there while main_ is torn down.
  qv::test::TempDir dir_;
  QWidget main_;
  int tray_notices_ = 0;
};

TEST_F(PrefsWindowTest, OpensOnceBlocksTheMainWindowAndEscapeClosesIt) {
  open();
  auto* first = app::preferences_window();
  EXPECT_TRUE(first->isVisible());
  EXPECT_FALSE(main_.isEnabled());
  EXPECT_EQ(first->windowTitle().toStdString(), core::tr("환경설정"));
  // A second call while the window is open must lead back to the same one. The pointer comparison
  // shows that, and the count shows that it is listed once among the top-level widgets.
  app::open_preferences(&main_);
  EXPECT_EQ(app::preferences_window(), first);
  EXPECT_EQ(QApplication::topLevelWidgets().count(first), 1);

  // Escape in a text field closes too.
  prefs_probe::fire_key_down(by_id("save-sub").node(), app::KEY_ESCAPE);
  // The window goes away through the event loop, so the test waits for it before it looks at the
  // main window.
  ASSERT_TRUE(pump_until([] { return app::preferences_window() == nullptr; }));
  EXPECT_TRUE(main_.isEnabled());
  // Opening again proves that closing left no state behind that would block the next window.
  open();
  EXPECT_NE(app::preferences_window(), nullptr);
}

TEST_F(PrefsWindowTest, ADocumentFailureLeavesNoWindowAndTheNextOpenWorks) {
  // The third argument takes the place of the step that fills the document and reports an error at
  // once.
  app::open_preferences(&main_, {}, [](ui::Document&, QWidget*) -> ui::UiResult<> {
    return std::unexpected(ui::UiError{5, "out of memory"});
  });
  EXPECT_EQ(app::preferences_window(), nullptr);
  EXPECT_TRUE(main_.isEnabled());
  // A null preferences_window() alone would not reveal a window left behind, so the widgets are
  // searched by object name as well.
  for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_NE(w->objectName(), "Quorvantix.Prefs");
  open();
  EXPECT_NE(app::preferences_window(), nullptr);
}

TEST_F(PrefsWindowTest, LanguagesVersionAndNoticesAsWritten) {
  ui::Document& doc = open();
  const auto languages = option_values("language");
  ASSERT_EQ(languages.size(), 24u);
  EXPECT_EQ(languages.front(), "system");
  // The first option is "system", so the language with index i is found at i + 1.
  for (std::size_t i = 0; i < core::LANGUAGE_COUNT; ++i) EXPECT_EQ(languages[i + 1], core::LANGUAGE_CODES[i]);
  // No settings file was written, so the choice falls on "system" at index 0.
  EXPECT_EQ(by_id("language").selected_index(), 0);

  // A click on the second category shows the about pane and hides the first; both stay in the
  // document and only the "hidden" attribute changes.
  prefs_probe::fire_click(doc.query_selector_all(".cat")[1].node());
  const auto about = doc.query_selector_all(".pane.about");
  ASSERT_EQ(about.size(), 1u);
  EXPECT_FALSE(about[0].has_attribute("hidden"));
  EXPECT_TRUE(doc.query_selector_all(".pane")[0].has_attribute("hidden"));
  EXPECT_EQ(by_id("pane-title").text_content(), core::tr("정보"));
  bool version = false;
  // One matching value among those listed is enough; the others are not checked.
  for (const auto& v : doc.query_selector_all(".about .value")) version |= v.text_content() == "2.2.0 (x64)";
  EXPECT_TRUE(version);
  const auto notices = doc.query_selector_all("pre.notices");
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(tui_first_child(notices[0].node()), tui_last_child(notices[0].node()));  // one text node, no tags
  // The angle brackets have to arrive as text. Were they read as markup, the package name would be
  // missing here.
  EXPECT_NE(notices[0].text_content().find("Qt 6 <qt6-base>    GNU LGPL"), std::string::npos);
  // Byte order marks at the start are dropped, even two in a row, "\r\n" becomes "\n" and a tab
  // becomes four spaces. The characters &, < and > are escaped so that the text cannot form tags.
  EXPECT_EQ(app::escape_notices("\xEF\xBB\xBF\xEF\xBB\xBF<b>a&b</b>\r\n\tx"), "&lt;b&gt;a&amp;b&lt;/b&gt;\n    x");
}

TEST_F(PrefsWindowTest, StoredValuesAreShownNormalised) {
  // Each value needs adjusting before it fits a control: "zh" shows as zh-Hans, 9 digits as 6, and
  // a length of 2 as 4. The theme "Mint" falls back to "system".
  write_settings("language = \"zh\"\ndragtap = 7\ndraghold = -1\nrename_digits = 9\nrename_len = 2\n"
                 "save = 2\nsavepath = \"/home/user/Pictures/Converted/\"\ntheme = \"Mint\"\n");
  open();
  EXPECT_EQ(by_id("language").value(), "zh-Hans");
  EXPECT_EQ(by_id("dragtap").value(), "3");
  EXPECT_EQ(by_id("draghold").value(), "0");
  EXPECT_EQ(by_id("rename-digits").value(), "6");
  EXPECT_EQ(by_id("rename-len").value(), "4");
  EXPECT_EQ(by_id("save").value(), "2");
  EXPECT_EQ(by_id("save-path").text_content(), "/\u2026/Converted");
  // The sub-folder row belongs to option 3 and stays hidden for option 2, which shows the chosen
  // folder's path instead.
  EXPECT_TRUE(by_id("sub-row").has_attribute("hidden"));
  EXPECT_EQ(by_id("theme").value(), "system");
  // Without the tray program the autostart row is off with its tooltip.
  EXPECT_TRUE(by_id("autostart").has_attribute("disabled"));
  EXPECT_TRUE(by_id("autostart-row").class_contains("off"));
  EXPECT_EQ(by_id("autostart-row").attribute("title"), core::tr("설치한 프로그램에서만 쓸 수 있습니다."));
}

TEST_F(PrefsWindowTest, QualityAndRenameFieldsStoreTheirRules) {
  open();
  // With nothing stored the page starts on a lossy format, JPG as the key below shows, so the
  // quality field is visible.
  EXPECT_FALSE(by_id("quality").has_attribute("hidden"));
  EXPECT_TRUE(by_id("format").class_contains("lossy"));
  enter("quality", "120");
  EXPECT_EQ(stored("quality_jpg"), "100");
  // The field itself is rewritten with the stored value, so the user sees 100 and not the 120 that
  // was typed.
  EXPECT_EQ(by_id("quality").value(), "100");
  enter("quality", "letters");
  EXPECT_EQ(stored("quality_jpg"), "75");

  enter("rename", "3");
  EXPECT_FALSE(by_id("rename-len").has_attribute("hidden"));
  for (const auto& [typed, kept] : std::vector<std::pair<std::string, std::string>>{{"100", "64"}, {"2", "4"}, {"abc", "8"}}) {
    enter("rename-len", typed);
    EXPECT_EQ(stored("rename_len"), kept) << typed;
    EXPECT_EQ(by_id("rename-len").value(), kept) << typed;
  }
  // All three boxes start ticked, a mask of 7; without 1 and 2 it is 4.
  for (const char* id : {"chars-1", "chars-2"}) tick(id, false);
  EXPECT_EQ(stored("rename_chars"), "4");
  tick("chars-4", false);  // the last class: refused
  EXPECT_EQ(stored("rename_chars"), "4");
  // After the refusal the listener ticks the box again, so the page and the stored mask agree.
  EXPECT_TRUE(by_id("chars-4").is_checked());

  enter("rename", "2");
  enter("rename-front", "0");
  enter("rename-affix", "_s");
  enter("format", "WEBP");
  // The example follows the fields as they change: the sample name, then "_s" behind it because
  // the front choice is 0, then the new format in lower case.
  EXPECT_EQ(by_id("rename-example").text_content(), "IMG_0001_s.webp");
  enter("rename-affix", "a?b");
  EXPECT_TRUE(by_id("rename-affix").class_contains("invalid"));
  // A refused affix marks the field as invalid, and the last good value stays in the settings.
  EXPECT_EQ(stored("rename_affix"), "_s");
}

TEST_F(PrefsWindowTest, IcoAddsItsOwnOptionAndAnotherFormatTakesItAway) {
  write_settings("format = \"ICO\"\n");
  std::string format = "ICO";
  app::PrefsHooks hooks;
  // Both hooks work on the same local variable, which plays the part of the main window's current
  // format.
  hooks.current_format = [&] { return format; };
  hooks.set_output_format = [&](const std::string& f) { format = f; };
  ui::Document& doc = open(hooks);
  // ICO is not among the regular choices, so the page adds one marked option to be able to show
  // it.
  ASSERT_EQ(doc.query_selector_all("#format .extra").size(), 1u);
  EXPECT_EQ(by_id("format").value(), "ICO");
  EXPECT_TRUE(by_id("quality").has_attribute("hidden"));
  EXPECT_FALSE(by_id("format").class_contains("lossy"));
  enter("format", "PNG");
  EXPECT_EQ(format, "PNG");
  EXPECT_TRUE(doc.query_selector_all("#format .extra").empty());
  // Choosing another format removes the added option and leaves the six regular ones.
  EXPECT_EQ(option_values("format").size(), 6u);
}

TEST_F(PrefsWindowTest, ALanguageChangeReachesTheTraySocketAndAThemeChangeDoesNot) {
  std::vector<std::string> received;
  // A real server listens in the role of the tray program, so the notice travels over the socket
  // and is not just counted.
  platform::instance::InstanceServer tray([&](const std::string& m) { received.push_back(m); });
  ASSERT_TRUE(tray.listen(platform::instance::ROLE_SERVICE).has_value());
  app::PrefsHooks hooks;
  hooks.notify_tray = [] {
    (void)platform::instance::send_to_any(platform::instance::ROLE_SERVICE, platform::instance::MSG_SETTINGS_CHANGED);
  };
  int theme_refreshes = 0;
  hooks.theme_changed = [&] { ++theme_refreshes; };
  open(hooks);
  enter("theme", "forest");
  EXPECT_EQ(stored("theme"), "forest");
  EXPECT_EQ(theme_refreshes, 1);
  // Gives a notice sent by mistake the chance to arrive before the list is expected to be empty.
  QApplication::processEvents();
  EXPECT_TRUE(received.empty());
  enter("language", "de");
  EXPECT_EQ(stored("language"), "de");
  ASSERT_TRUE(pump_until([&] { return !received.empty(); }));
  // Exactly one notice is expected, sent for the language alone.
  EXPECT_EQ(received, std::vector<std::string>{std::string(platform::instance::MSG_SETTINGS_CHANGED)});
  // By now tr() answers in the new language, so these two checks show that the open window was
  // relabelled without being opened again.
  EXPECT_EQ(app::preferences_window()->windowTitle().toStdString(), core::tr("환경설정"));
  EXPECT_EQ(by_id("pane-title").text_content(), core::tr("일반"));
  core::set_language("ko");
}

TEST_F(PrefsWindowTest, CancellingTheFolderPickerReturnsTheSaveChoiceToTheStoredOption) {
  write_settings("save = 3\n");
  std::optional<fs::path> answer;
  int asked = 0;
  app::PrefsHooks hooks;
  // An empty answer stands for a cancelled picker. The owner must be the preferences window, not
  // the main window behind it.
  hooks.pick_folder = [&](QWidget* owner, const fs::path&) {
    ++asked;
    EXPECT_EQ(owner, app::preferences_window());
    return answer;
  };
  open(hooks);
  enter("save", "pick");
  // The picker may run later from the event loop, so the test waits until it has been asked.
  ASSERT_TRUE(pump_until([&] { return asked == 1; }));
  // "pick" is an action and not a value to store, so after a cancel the control goes back to the
  // stored 3.
  EXPECT_EQ(by_id("save").value(), "3");
  EXPECT_EQ(stored("save"), "3");
  EXPECT_FALSE(by_id("sub-row").has_attribute("hidden"));

  answer = dir_ / "out";
  enter("save", "pick");
  ASSERT_TRUE(pump_until([&] { return asked == 2; }));
  // Choosing a folder stores both option 2 and the path, and the control then shows 2 instead of
  // "pick".
  EXPECT_EQ(stored("save"), "2");
  EXPECT_EQ(stored("savepath"), (dir_ / "out").string());
  EXPECT_EQ(by_id("save").value(), "2");
  enter("save", "1");
  EXPECT_TRUE(by_id("sub-row").has_attribute("hidden"));
  // Nothing is stored for the sub-folder, so the field shows its default. The refused "a/b" below
  // stores nothing either, and the key stays missing.
  EXPECT_EQ(by_id("save-sub").value(), "Converted");
  enter("save-sub", "a/b");
  EXPECT_TRUE(by_id("save-sub").class_contains("invalid"));
  EXPECT_EQ(stored("save_sub"), "-");
}

}  // namespace
}  // namespace app_test

// GoogleTest takes its own flags out of the arguments before Qt reads them. The QApplication must
// exist before the first widget and live until the last test has ended.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();  // listing needs no display
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
