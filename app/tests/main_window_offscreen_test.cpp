// The main window offscreen: the "/auto" listing, drops, selection, a run on a fake worker,
// the close question and the instance messages.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QTimer>
#include <QUrl>

#include <cstdlib>
#include <memory>

#include "app/colour_themes.hpp"
#include "app/main_document.hpp"
#include "app/main_window.hpp"
#include "app/prefs_values.hpp"
#include "app/prefs_window.hpp"
#include "app/window_seams.hpp"
#include "app/theme_look.hpp"
#include "app/window_road.hpp"
#include "core/conv_options.hpp"
#include "core/options_from_settings.hpp"
#include "core/translate.hpp"
#include "platform/instance/instance.hpp"
#include "prefs_probe.hpp"
#include "qv/test_support.hpp"
#include "tarvoui_view/view.hpp"

namespace app_test {
namespace {

namespace fs = std::filesystem;
using app::RowState;
using app::WorkerMsg;

// Each test gets its own temporary folder for settings and sockets, and its runs never reach a
// real worker: the jobs a window hands out collect in `jobs`, and the test plays the worker by
// sending messages back. Settings therefore start empty in each test and are shared by all windows
// within it.
class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (dir / "run").c_str(), 1);
    fs::create_directories(dir / "run");
    // The XDG rules want the runtime folder open to its owner alone, and the instance sockets are
    // placed below it.
    fs::permissions(dir / "run", fs::perms::owner_all);
    core::set_language("en");
    // The cancel flag is one global for the process, so a run cancelled in one test would still
    // read as cancelled in the next. It is cleared on both sides of a test.
    core::CANCEL_REQUESTED.store(0);
  }
  void TearDown() override { core::CANCEL_REQUESTED.store(0); }

  // Writes just the eight signature bytes of a PNG, whatever extension the name has. That is
  // enough here because no test decodes the file; the list only needs a path that exists.
  fs::path file(const std::string& name) {
    qv::test::write_bytes(dir / name, std::string("\x89PNG\r\n\x1a\n", 8));
    return dir / name;
  }

  // A window whose runs go to the test instead of a thread.
  std::unique_ptr<app::MainWindow> window(app::MainState state = {}) {
    // Windows made here do not depend on the desktop's colour scheme. Tests that need the "system"
    // theme construct `MainWindow` themselves instead of calling this.
    if (state.theme == "system") state.theme = "light";
    auto w = std::make_unique<app::MainWindow>(std::move(state), false);
    EXPECT_TRUE(w->ready());
    // Both callbacks capture the fixture, so a window must not outlive the test body. Returning
    // true reports a started worker, after which the window counts as converting until the test
    // sends `Finished`.
    w->set_worker_start([this](app::ConvJob job) {
      ++starts;
      jobs.push_back(std::move(job));
      return true;
    });
    // `answer` is read when the question is asked, not when the window is made, so a test may set
    // it before or after this call.
    w->set_close_question([this](QWidget*) {
      ++questions;
      return answer;
    });
    return w;
  }

  // Goes the way a worker's report goes, through the sender and wake window stored in the latest
  // job. The events are processed before returning, so a caller can check the window's state on
  // the next line.
  void send(const WorkerMsg& msg) {
    ASSERT_FALSE(jobs.empty());
    app::post_progress(jobs.back().sender, jobs.back().wake_window, msg);
    QCoreApplication::processEvents();
  }

  // Reads the table from the document as shown, not from the state, so it also proves that the
  // rows were redrawn. The cells are the name (with the failure reason, if there is one), the
  // format and the state text; both loops end at the first missing child.
  static std::vector<std::vector<std::string>> rows(app::MainWindow& w) {
    std::vector<std::vector<std::string>> out;
    auto body = w.document()->element_by_id("rows");
    for (std::size_t i = 0;; ++i) {
      auto row = app::element_child(*body, i);
      if (!row) break;
      std::vector<std::string> cells;
      for (std::size_t k = 0;; ++k) {
        auto cell = app::element_child(*row, k);
        if (!cell) break;
        cells.push_back(cell->text_content());
      }
      out.push_back(cells);
    }
    return out;
  }

  // The id must exist in the document; the result is dereferenced without a check.
  static std::string text_of(app::MainWindow& w, std::string_view id) {
    return w.document()->element_by_id(id)->text_content();
  }

  qv::test::TempDir dir;
  int starts = 0;
  int questions = 0;
  // True stands for yes and false for no in the close question.
  std::optional<bool> answer = true;
  std::vector<app::ConvJob> jobs;
};

TEST_F(MainWindowTest, AutoFormListsTheLastPathFirstAndShowsItsFormat) {
  const auto a = file("a.jpg"), b = file("b.jpg");
  // The language has to be set before the window is built, because the button text is compared in
  // Korean.
  core::set_language("ko");
  const app::CommandLine line{{"Quorvantix", "/auto", "PNG", a.string(), b.string()}, std::nullopt};
  auto w = window(app::initial_main_state(line));
  ASSERT_EQ(w->state().list.entries.size(), 2u);
  // The command line names a.jpg and then b.jpg, so b.jpg is entry 0 and a.jpg entry 1.
  EXPECT_EQ(w->state().list.entries[0].path, b);
  EXPECT_EQ(w->state().list.entries[1].path, a);
  EXPECT_TRUE(w->state().auto_mode);
  EXPECT_EQ(text_of(*w, "start"), "PNG 로 변환하기");
  core::set_language("en");
  // The texts are applied again to the same document. The format name must survive the change of
  // language while the words around it change.
  app::apply_main_texts(*w->document(), w->state(), false);
  EXPECT_NE(text_of(*w, "start").find("PNG"), std::string::npos);
  EXPECT_NE(text_of(*w, "start"), "PNG 로 변환하기");
}

TEST_F(MainWindowTest, ThemesGiveTheirSheetAndRootAttribute) {
  // `setting` is the theme name as stored and `scheme` what the desktop reports; the other three
  // are the expected results. No `data_theme` means the root carries no attribute and the page
  // follows the desktop.
  struct Case {
    const char* setting;
    const char* scheme;
    bool dark;
    std::optional<std::string> data_theme;
    bool palette_block;
  };
  // The "Mint" row shows that theme names are case-sensitive: it is not taken as "mint" but falls
  // back to the system theme, so with a dark desktop it is dark and has no palette of its own.
  const Case cases[] = {
      {"system", "dark", true, std::nullopt, false}, {"system", "light", false, std::nullopt, false},
      {"dark", "light", true, "dark", false},        {"mint", "dark", false, "light", true},
      {"forest", "light", true, "dark", true},       {"Mint", "dark", true, std::nullopt, false},
  };
  for (const Case& c : cases) {
    setenv("QUORVANTIX_COLOR_SCHEME", c.scheme, 1);
    const bool system_dark = std::string_view(c.scheme) == "dark";
    const app::ThemeLook look = app::theme_look(c.setting, system_dark, app::main_document_css());
    EXPECT_EQ(look.system_dark, system_dark) << c.setting;
    EXPECT_EQ(look.dark, c.dark) << c.setting;
    EXPECT_EQ(look.data_theme, c.data_theme) << c.setting;
    const auto& entry = app::find_theme(app::normalize_theme(c.setting), system_dark);
    // This checks coloured themes only: their sheet must end with their palette block. With
    // `palette_block` false both sides are false whatever the sheet ends with.
    EXPECT_EQ(look.style_sheet.ends_with(app::theme_palette_block(entry)) && c.palette_block,
              c.palette_block) << c.setting;
    app::MainState state;
    state.theme = app::normalize_theme(c.setting);
    // Built directly, since `window()` would turn "system" into "light" and the rows without an
    // attribute could not be tested.
    auto w = std::make_unique<app::MainWindow>(std::move(state), false);
    ASSERT_TRUE(w->ready());
    EXPECT_EQ(w->document()->root().attribute("data-theme"), c.data_theme) << c.setting;
    // A coloured theme paints the caption in its background; the others keep the caption's own.
    ASSERT_NE(w->caption(), nullptr);
    EXPECT_EQ(w->caption()->options().background_set, c.palette_block) << c.setting;
    if (c.palette_block) EXPECT_EQ(w->caption()->options().background, entry.bg) << c.setting;
    EXPECT_EQ(tlib::caption_dark(), c.dark) << c.setting;
  }
  // The variable belongs to the process and would otherwise reach the tests that run after this
  // one.
  unsetenv("QUORVANTIX_COLOR_SCHEME");
}

// The page's background as painted, below the caption and clear of the rows.
QRgb page_background(QWidget& window, QPoint origin) {
  // The view draws its frames on its own timer.
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 200) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  // The mask drops the alpha byte, so an opaque white pixel 0xffffffff compares equal to 0xffffff.
  return window.grab().toImage().pixel(origin + QPoint(200, 120)) & 0xffffff;
}

TEST_F(MainWindowTest, TheSystemThemeFollowsTheDesktopIntoBothWindowsWhileTheyAreOpen) {
  setenv("QUORVANTIX_COLOR_SCHEME", "light", 1);
  app::MainState state;
  state.theme = "system";
  app::MainWindow w(std::move(state), false);
  ASSERT_TRUE(w.ready());
  w.show();
  // The preferences disable the main window while they are open and enable it again when deleted,
  // which the checks on `isEnabled` follow.
  app::open_prefs_window(w);
  app::PrefsWindow* prefs = app::preferences_window();
  ASSERT_NE(prefs, nullptr);
  EXPECT_FALSE(w.isEnabled());
  EXPECT_EQ(page_background(w, w.document_origin()), 0xffffffu);
  EXPECT_EQ(page_background(*prefs, prefs->client_rect().topLeft()), 0xffffffu);
  EXPECT_FALSE(tlib::caption_dark());

  // What the portal's change signal leads to.
  setenv("QUORVANTIX_COLOR_SCHEME", "dark", 1);
  // Called directly, so the test needs no desktop portal. One call on the main window has to
  // repaint the open preferences as well.
  w.refresh_theme();
  EXPECT_EQ(page_background(w, w.document_origin()), 0x1e1e1eu);
  EXPECT_EQ(page_background(*prefs, prefs->client_rect().topLeft()), 0x1e1e1eu);
  // The theme is still "system", so the root gets no attribute even though the page is now dark;
  // only the resolved scheme changed.
  EXPECT_FALSE(w.document()->root().has_attribute("data-theme"));
  EXPECT_TRUE(tlib::caption_dark());

  // A chosen light theme stays light whatever the desktop says.
  w.prefs_hooks().theme_changed();  // nothing stored yet: still "system"
  // Saving only writes the setting. The window takes it over when the hook runs, which is why the
  // same hook is called once before and once after.
  core::save_setting_str("theme", "light");
  w.prefs_hooks().theme_changed();
  EXPECT_EQ(w.state().theme, "light");
  EXPECT_EQ(page_background(w, w.document_origin()), 0xffffffu);
  delete prefs;
  EXPECT_TRUE(w.isEnabled());
  unsetenv("QUORVANTIX_COLOR_SCHEME");
}

TEST_F(MainWindowTest, TheSaveFolderPickerStoresTheChosenFolderAndIsOwnedByTheOpenPreferences) {
  app::MainState state;
  state.save_folder = (dir / "Desktop" / "Quorvantix").string();
  auto w = window(std::move(state));
  w->show();
  // Hides the fixture's `answer`, which belongs to the close question. The picker captures this
  // one by reference, so assigning it between calls changes the next reply; empty means cancelled.
  std::optional<fs::path> answer;
  std::vector<std::pair<QWidget*, fs::path>> asked;
  w->set_folder_picker([&](QWidget* owner, const fs::path& start) {
    asked.emplace_back(owner, start);
    return answer;
  });
  // Loads the settings afresh on each call, so it sees what was really stored. "-" comes back for
  // a key that was never written.
  const auto stored = [](const char* key) { return core::setting_str(core::load_settings(), key, "-"); };

  w->pick_save_folder();  // cancelled
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].first, w.get());
  EXPECT_EQ(asked[0].second, dir / "Desktop" / "Quorvantix");
  // A cancelled dialog must leave both keys unwritten, not store the old folder again.
  EXPECT_EQ(stored("savepath"), "-");
  EXPECT_EQ(stored("save"), "-");

  answer = dir / "out";
  w->pick_save_folder();
  EXPECT_EQ(stored("savepath"), (dir / "out").string());
  // Picking a folder also switches the save choice to 2, the chosen folder; without that the new
  // path would be stored but not selected.
  EXPECT_EQ(core::setting_int(core::load_settings(), "save", -1), 2);
  EXPECT_EQ(w->state().save_folder, (dir / "out").string());

  // With the preferences open they own the dialog, and their save row shows the new choice.
  app::open_prefs_window(*w);
  app::PrefsWindow* prefs = app::preferences_window();
  ASSERT_NE(prefs, nullptr);
  (void)prefs->document()->element_by_id("save")->set_value("1");
  // The save row was just put on "1" by hand, so the "2" expected below can only come from this
  // pick.
  answer = dir / "other";
  w->pick_save_folder();
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[2].first, prefs);
  // The dialog starts in the folder stored by the previous pick, not in the one the window began
  // with.
  EXPECT_EQ(asked[2].second, dir / "out");
  EXPECT_EQ(prefs->document()->element_by_id("save")->value(), "2");
  EXPECT_EQ(prefs->document()->element_by_id("save-path")->text_content(),
            app::prefs::save_folder_display((dir / "other").string()));
  delete prefs;
}

TEST_F(MainWindowTest, TheFolderPickerIsADirectoryDialogOpenedInTheStoredFolder) {
  fs::create_directories(dir / "start");
  fs::create_directories(dir / "chosen");
  QWidget owner;
  std::optional<QFileDialog::FileMode> mode;
  QString opened_in;
  // Answered from the dialog's own event loop, as a user would.
  QTimer::singleShot(0, [&] {
    // The dialog blocks in its own event loop, so this code has to be queued before the dialog is
    // opened and finds it as the active modal widget.
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    mode = dialog->fileMode();
    opened_in = dialog->directory().absolutePath();
    dialog->setDirectory(QString::fromStdString((dir / "chosen").string()));
    // `accept` is a protected slot of `QFileDialog`, so it is reached by name through the meta
    // object.
    QMetaObject::invokeMethod(dialog, "accept");
  });
  const auto chosen = app::pick_folder_dialog(&owner, dir / "start");
  EXPECT_EQ(mode, QFileDialog::Directory);
  EXPECT_EQ(opened_in.toStdString(), (dir / "start").string());
  ASSERT_TRUE(chosen);
  EXPECT_EQ(*chosen, dir / "chosen");

  // Closing the dialog without accepting counts as a cancel and must give an empty result, not the
  // start folder.
  QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
  EXPECT_EQ(app::pick_folder_dialog(&owner, dir / "start"), std::nullopt);
}

TEST_F(MainWindowTest, TheSizeModeStoresItselfAndShowsItsStoredSize) {
  auto w = window();
  ui::Document& doc = *w->document();
  const auto mode = doc.element_by_id("size-mode");
  ASSERT_TRUE(mode);
  EXPECT_EQ(mode->selected_index(), 0);
  EXPECT_TRUE(doc.element_by_id("size-box")->has_attribute("hidden"));
  // Sets the index and then fires the change event itself, as a user's choice would; the window
  // stores the mode and updates the size box in answer to that event.
  const auto choose = [&](std::int32_t index) {
    (void)mode->set_selected_index(index);
    prefs_probe::fire_change(mode->node());
  };
  choose(2);
  EXPECT_EQ(core::setting_int(core::load_settings(), "resize", -1), 2);
  EXPECT_FALSE(doc.element_by_id("size-box")->has_attribute("hidden"));
  // Nothing is stored for the size yet, so the defaults show: 540 in mode 2 and 640 in mode 1.
  EXPECT_EQ(doc.element_by_id("size")->value(), "540");
  choose(1);
  EXPECT_EQ(doc.element_by_id("size")->value(), "640");
  choose(0);
  EXPECT_EQ(core::setting_int(core::load_settings(), "resize", -1), 0);
  EXPECT_TRUE(doc.element_by_id("size-box")->has_attribute("hidden"));
  EXPECT_EQ(doc.element_by_id("size")->value(), "640");  // kept, only hidden
  // A new window starts in the stored mode.
  choose(2);
  // The first window stays open, so the second can know the mode only from the stored settings.
  auto again = window();
  EXPECT_EQ(again->document()->element_by_id("size-mode")->selected_index(), 2);
  EXPECT_EQ(again->document()->element_by_id("size")->value(), "540");
}

TEST_F(MainWindowTest, ALanguageChosenInThePreferencesReachesTheMainWindowAndItsCaption) {
  auto w = window();
  w->add_paths({file("a.png")});
  app::open_prefs_window(*w);
  app::PrefsWindow* prefs = app::preferences_window();
  ASSERT_NE(prefs, nullptr);
  const auto language = prefs->document()->element_by_id("language");
  (void)language->set_value("ar");
  // The change starts in the preferences, but the checks look at the main window first: text
  // direction, caption, widget layout and the texts of rows already listed must all follow without
  // a restart.
  prefs_probe::fire_change(language->node());
  EXPECT_EQ(w->document()->root().attribute("dir"), std::optional<std::string>("rtl"));
  EXPECT_TRUE(tlib::caption_rtl());
  EXPECT_EQ(w->layoutDirection(), Qt::RightToLeft);
  // The Korean text is the lookup key. `tr` runs after the switch, so the expected value is the
  // Arabic text.
  EXPECT_EQ(rows(*w)[0][2], core::tr("준비"));
  EXPECT_EQ(prefs->document()->root().attribute("dir"), std::optional<std::string>("rtl"));
  EXPECT_EQ(prefs->windowTitle().toStdString(), core::tr("환경설정"));
  (void)language->set_value("en");
  prefs_probe::fire_change(language->node());
  EXPECT_EQ(w->document()->root().attribute("dir"), std::optional<std::string>("ltr"));
  EXPECT_FALSE(tlib::caption_rtl());
  delete prefs;
}

TEST_F(MainWindowTest, AutoFormNeedsAFile) {
  // A format with no file after it does not count as the automatic form, so the window opens as
  // usual with an empty list.
  const app::CommandLine line{{"Quorvantix", "/auto", "PNG"}, std::nullopt};
  const auto state = app::initial_main_state(line);
  EXPECT_FALSE(state.auto_mode);
  EXPECT_TRUE(state.list.entries.empty());
}

TEST_F(MainWindowTest, DropTakesLocalFilesAndAnswersCopy) {
  auto w = window();
  w->show();
  const auto a = file("a.png"), b = file("b.png");
  QMimeData mime;
  // The web address sits between the two local files to show that it is skipped without ending the
  // drop: three addresses give two entries.
  mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(a.string())),
                QUrl("http://example.com/c.png"), QUrl::fromLocalFile(QString::fromStdString(b.string()))});
  struct Case {
    Qt::DropActions offered;
    Qt::DropAction proposed;
    bool taken;
  };
  // The order matters because both cases use the same window. The refused move comes first and
  // must leave the list empty; the second then adds two entries.
  for (const Case& c : {Case{Qt::MoveAction, Qt::MoveAction, false},
                        Case{Qt::CopyAction | Qt::MoveAction, Qt::MoveAction, true}}) {
    // As a real drag does: the enter first, then the drop.
    QDragEnterEvent enter(QPoint(20, 20), c.offered, &mime, Qt::LeftButton, Qt::NoModifier);
    enter.setDropAction(c.proposed);
    QCoreApplication::sendEvent(w.get(), &enter);
    EXPECT_EQ(enter.isAccepted(), c.taken);
    QDropEvent drop(QPointF(20, 20), c.offered, &mime, Qt::LeftButton, Qt::NoModifier);
    drop.setDropAction(c.proposed);
    QCoreApplication::sendEvent(w.get(), &drop);
    EXPECT_EQ(drop.isAccepted(), c.taken);
    // The source proposes a move, but the answer has to be a copy. A source told "move" may delete
    // its files after the drop.
    if (c.taken) EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
    EXPECT_EQ(w->state().list.entries.size(), c.taken ? 2u : 0u);
  }
  EXPECT_EQ(rows(*w), (std::vector<std::vector<std::string>>{{"a.png", "PNG", core::tr("준비")},
                                                             {"b.png", "PNG", core::tr("준비")}}));
}

TEST(MainSelection, PressRules) {
  using app::Selection;
  // Button 0 is the left and 2 the right one; in `modifiers` shift is 1 and ctrl is 2, so 3 means
  // both. No `row` means a press on the background.
  struct Case {
    const char* what;
    Selection before;
    std::optional<std::size_t> row;
    std::int32_t button;
    std::int32_t modifiers;
    std::set<std::size_t> rows;
    std::optional<std::size_t> anchor;
  };
  // Each `before` is the selected rows followed by the anchor. With rows {5} and anchor 1, shift
  // on row 3 gives {1, 2, 3} and drops 5, while shift and ctrl on row 2 give {1, 2, 5} because the
  // range is added. Shift leaves the anchor where it was, so a range can be drawn again from the
  // same start.
  const Case cases[] = {
      {"right click on a selected row keeps the selection", {{1, 2}, 1}, 2, 2, 0, {1, 2}, 1},
      {"right click elsewhere selects that row", {{1, 2}, 1}, 4, 2, 0, {4}, 4},
      {"shift without anchor takes the row alone", {{}, std::nullopt}, 3, 0, 1, {3}, std::nullopt},
      {"shift runs from the anchor", {{5}, 1}, 3, 0, 1, {1, 2, 3}, 1},
      {"shift and ctrl add the range", {{5}, 1}, 2, 0, 3, {1, 2, 5}, 1},
      {"ctrl on the only row empties", {{2}, 2}, 2, 0, 2, {}, 2},
      {"ctrl adds a row", {{2}, 2}, 4, 0, 2, {2, 4}, 4},
      {"plain click", {{2, 3}, 2}, 0, 0, 0, {0}, 0},
      {"background click clears", {{2, 3}, 2}, std::nullopt, 0, 0, {}, 2},
      {"background with shift keeps", {{2, 3}, 2}, std::nullopt, 0, 1, {2, 3}, 2},
      {"background with ctrl keeps", {{2, 3}, 2}, std::nullopt, 0, 2, {2, 3}, 2},
      {"background right click keeps", {{2, 3}, 2}, std::nullopt, 2, 0, {2, 3}, 2},
  };
  for (const Case& c : cases) {
    Selection s = c.before;
    app::apply_list_press(s, c.row, c.button, c.modifiers);
    EXPECT_EQ(s.rows, c.rows) << c.what;
    EXPECT_EQ(s.anchor, c.anchor) << c.what;
  }
}

TEST(MainTexts, ValuesThatParse) {
  EXPECT_EQ(app::progress_style(1, 4), "width:25.00%");
  // A total of zero gives an empty bar instead of a division by zero.
  EXPECT_EQ(app::progress_style(3, 0), "width:0.00%");
  EXPECT_EQ(app::parse_row_index("+12"), 12u);
  // A leading plus is accepted, but a sign alone, trailing letters, a negative number or a value
  // too large for the index type gives no index at all.
  for (const char* bad : {"", "+", "1a", "-1", "99999999999999999999999"}) EXPECT_FALSE(app::parse_row_index(bad)) << bad;
  // Text that is no number or out of range falls back to the default of its mode, 640 for 1 and
  // 540 for 2. Both 0 and 30001 are already outside.
  for (const char* text : {"0", "30001", "-5", "", "abc"}) {
    EXPECT_EQ(app::read_size_text(text, 1), 640) << text;
    EXPECT_EQ(app::read_size_text(text, 2), 540) << text;
  }
  EXPECT_EQ(app::read_size_text(" 1200 ", 1), 1200);
  EXPECT_EQ(app::digits_only("12a3"), "123");
}

TEST_F(MainWindowTest, RunShowsRowTextsAndProgressAndRemovesOnlyAfterASuccess) {
  // The two passes differ only in how the second file ends, so the different list length at the
  // end comes from that one success.
  for (const bool any_success : {false, true}) {
    // `send` uses the last job, which must belong to this pass's window and not to the one already
    // destroyed.
    jobs.clear();
    auto w = window();
    w->add_paths({file("a.png"), file("b.png"), file("c.png"), file("d.png")});
    w->start_run();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_TRUE(w->state().converting);
    EXPECT_EQ(text_of(*w, "start"), "\u2026");
    // After the kind and the row's state come the row index and the number of files done; the bar
    // shows done out of the list's length, so 1 of 4 is 25 %.
    send({WorkerMsg::Kind::Progress, RowState::Converting, 0, 0});
    send({WorkerMsg::Kind::Progress, RowState::Failed, 0, 1, "a.png: not a picture"});
    EXPECT_EQ(w->document()->element_by_id("bar")->attribute("style"), "width:25.00%");
    send({WorkerMsg::Kind::Progress, any_success ? RowState::Succeeded : RowState::Failed, 1, 2});
    send({WorkerMsg::Kind::Progress, RowState::Converting, 2, 2});
    const auto during = rows(*w);
    ASSERT_EQ(during.size(), 4u);
    // The reason stands in the name cell, and the cell's text content joins the two without a
    // space.
    EXPECT_EQ(during[0][0], "a.pnga.png: not a picture");
    EXPECT_EQ(during[0][2], core::tr("실패"));
    EXPECT_EQ(during[2][2], core::tr("변환"));
    EXPECT_EQ(during[3][2], core::tr("준비"));
    // A report beyond the list moves the bar only.
    send({WorkerMsg::Kind::Progress, RowState::Failed, 9, 3});
    EXPECT_EQ(w->document()->element_by_id("bar")->attribute("style"), "width:75.00%");
    w->set_output_format("PNG");
    // The removal flag is read when the run starts; set it on the state the run kept.
    const_cast<app::MainState&>(w->state()).remove_after_run = true;
    send({WorkerMsg::Kind::Finished, RowState::Ready, 0, 0});
    EXPECT_FALSE(w->state().converting);
    // Only the row that succeeded leaves the list, so four entries become three. The failed row
    // stays first and keeps its reason; without a success nothing is removed.
    EXPECT_EQ(w->state().list.entries.size(), any_success ? 3u : 4u);
    EXPECT_EQ(rows(*w)[0][0], "a.pnga.png: not a picture");
  }
}

TEST_F(MainWindowTest, TwoQuickStartsMakeOneRun) {
  auto w = window();
  w->add_paths({file("a.png")});
  w->start_run();
  // The first start has already marked the window as converting, so this one must not hand out a
  // second job.
  w->start_run();
  EXPECT_EQ(starts, 1);
  // Files dropped during the run are discarded.
  w->add_paths({file("b.png")});
  EXPECT_EQ(w->state().list.entries.size(), 1u);
}

TEST_F(MainWindowTest, ClosingDuringARunAsksOnceAndYesClosesAtTheEnd) {
  auto w = window();
  w->show();
  w->add_paths({file("a.png")});
  w->start_run();
  w->close();
  QCoreApplication::processEvents();
  EXPECT_EQ(questions, 1);
  // Yes does not close the window at once. It requests the cancel, and the window waits for the
  // worker's last message.
  EXPECT_TRUE(core::cancel_requested());
  // The question has been answered, so closing again neither asks nor closes while the run is
  // still ending.
  w->close();
  QCoreApplication::processEvents();
  EXPECT_EQ(questions, 1);
  EXPECT_TRUE(w->isVisible());
  send({WorkerMsg::Kind::Finished, RowState::Ready, 0, 0});
  EXPECT_FALSE(w->isVisible());
}

TEST_F(MainWindowTest, NoKeepsTheRunAndAnIdleWindowClosesWithoutAQuestion) {
  answer = false;
  auto w = window();
  w->show();
  w->add_paths({file("a.png")});
  w->start_run();
  w->close();
  QCoreApplication::processEvents();
  EXPECT_EQ(questions, 1);
  // After a no the run goes on uncancelled, and its end must not close the window as a yes would.
  EXPECT_FALSE(core::cancel_requested());
  send({WorkerMsg::Kind::Finished, RowState::Ready, 0, 0});
  EXPECT_TRUE(w->isVisible());
  w->close();
  QCoreApplication::processEvents();
  EXPECT_EQ(questions, 1);
  EXPECT_FALSE(w->isVisible());
}

TEST_F(MainWindowTest, ShutDownOverTheSocketClosesIdleAndCancelsARun) {
  namespace instance = platform::instance;
  for (const bool running : {false, true}) {
    jobs.clear();
    // Cleared by hand because both passes share one set-up, and the wait below would end at once
    // on an old cancel.
    core::CANCEL_REQUESTED.store(0);
    auto w = window();
    w->show();
    // The result holds an error, so empty means the socket is listening.
    ASSERT_FALSE(w->listen_for_instances());
    if (running) {
      w->add_paths({file("a.png")});
      w->start_run();
    }
    // The socket name is made from the role and the process id, so the test sends the message to
    // its own window.
    const auto path = instance::socket_path(instance::ROLE_MAIN, static_cast<long>(getpid()));
    ASSERT_TRUE(path);
    ASSERT_TRUE(instance::send_to_socket(*path, instance::MSG_SHUT_DOWN));
    QElapsedTimer waited;
    waited.start();
    // An idle window ends the wait by hiding, a converting one by requesting the cancel. The five
    // seconds only keep a lost message from hanging the test.
    while (w->isVisible() && !core::cancel_requested() && waited.elapsed() < 5000)
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_TRUE(!w->isVisible() || core::cancel_requested());
    // A shutdown from another process never asks, not even during a run; the window closes once
    // the run has ended.
    EXPECT_EQ(questions, 0);
    if (running) {
      EXPECT_TRUE(w->isVisible());
      send({WorkerMsg::Kind::Finished, RowState::Ready, 0, 0});
      EXPECT_FALSE(w->isVisible());
    }
  }
}

TEST_F(MainWindowTest, AutoRunClosesTheWindowWhenItEnds) {
  const auto a = file("a.png");
  const app::CommandLine line{{"Quorvantix", "/auto", "PNG", a.string()}, std::nullopt};
  auto w = window(app::initial_main_state(line));
  w->show();
  w->start_run();
  // Nobody calls `close` here. In the automatic form the end of the run closes the window by
  // itself and without a question.
  send({WorkerMsg::Kind::Finished, RowState::Ready, 0, 0});
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(questions, 0);
}

}  // namespace
}  // namespace app_test

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Listing the tests needs no `QApplication`, so it also works where no display platform can be
  // started.
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  QApplication application(argc, argv);
  // Comes after the application object and before the first test builds a window.
  tarvoui_view::install_qt_services();
  return RUN_ALL_TESTS();
}
