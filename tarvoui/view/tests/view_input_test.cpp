// Pieces of the view's input that need no window: the edit menu's items and separators, key
// codes, characters with Ctrl taken away, and cursor shapes by keyword.
#include <gtest/gtest.h>

#include <QKeyEvent>

#include <QWidget>

#include "css/vocabulary.hpp"
#include "host/host.hpp"
#include "tarvoui_view/view.hpp"
#include "view_test_support.hpp"
#include "window/qt_view.hpp"
#include "window/view_widget.hpp"
#include "window/edit_menu.hpp"
#include "window/key_mapping.hpp"

namespace {

using tui::EditMenuEntry;

// Turns a menu into a short string, one character per entry: a separator, whose command is 0,
// gives '|', and an item gives its command number as a digit. Copy, separator, Select All becomes
// "3|6". A command above 9 would no longer come out as a digit.
std::string shape(const std::vector<EditMenuEntry>& entries) {
  std::string out;
  for (const EditMenuEntry& e : entries) out += e.command == 0 ? '|' : static_cast<char>('0' + e.command);
  return out;
}

TEST(EditMenu, SeparatorsStandOnlyBetweenShownGroups) {
  tui_view_test::app();
  // Sets the bit whose number is the command, so Copy (3) and Select All (6) give 8 + 64 = 72.
  auto flags = [](std::initializer_list<int> commands) {
    std::uint32_t f = 0;
    for (int c : commands) f |= 1u << c;
    return f;
  };
  const struct {
    std::uint32_t enabled;
    const char* shape;
  } cases[] = {
      {flags({tui::EDIT_COPY, tui::EDIT_SELECT_ALL}), "3|6"},
      {flags({tui::EDIT_UNDO, tui::EDIT_CUT, tui::EDIT_COPY, tui::EDIT_PASTE, tui::EDIT_DELETE, tui::EDIT_SELECT_ALL}),
       "1|2345|6"},
      {flags({tui::EDIT_UNDO, tui::EDIT_SELECT_ALL}), "1|6"},
      {flags({tui::EDIT_PASTE}), "4"},
      {0, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(shape(tui::edit_menu_entries(c.enabled)), c.shape) << c.enabled;
  const auto entries = tui::edit_menu_entries(flags({tui::EDIT_COPY}));
  EXPECT_EQ(entries[0].label, "&Copy");  // Qt's catalogue text, translated where Qt has a translation
}

TEST(KeyMapping, CodesCharactersAndModifiers) {
  EXPECT_EQ(tui::map_key(Qt::Key_C, "c"), 67);
  EXPECT_EQ(tui::map_key(Qt::Key_5, "5"), 53);
  EXPECT_EQ(tui::map_key(Qt::Key_Escape, ""), 259);
  EXPECT_EQ(tui::map_key(Qt::Key_F12, ""), 285);
  EXPECT_EQ(tui::map_key(Qt::Key_Backtab, ""), 257);
  // The two UTF-8 bytes C3 A9 decode to the single code point U+00E9, which is the code expected
  // here.
  EXPECT_EQ(tui::map_key(Qt::Key_Eacute, "\xC3\xA9"), 0xE9);
  // With Ctrl down the text is control character 3, with or without Shift, so the letter's case
  // has to come from the modifiers: 'c' for Ctrl alone, 'C' for Ctrl with Shift.
  const QKeyEvent ctrl_c(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier, QString(QChar(3)));
  EXPECT_EQ(tui::key_character(ctrl_c), 'c');
  const QKeyEvent ctrl_shift_c(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier, QString(QChar(3)));
  EXPECT_EQ(tui::key_character(ctrl_shift_c), 'C');
  const QKeyEvent keysym(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier, 54, 0x63, 4, QString(QChar(3)));
  EXPECT_EQ(tui::key_character(keysym), 'c');
  EXPECT_EQ(tui::key_modifiers(Qt::ShiftModifier | Qt::AltModifier), 5);
}

TEST(KeyMapping, CursorsByKeyword) {
  const struct {
    std::uint16_t keyword;
    Qt::CursorShape shape;
  } cases[] = {
      {tui::KW_POINTER, Qt::PointingHandCursor}, {tui::KW_TEXT, Qt::IBeamCursor},
      {tui::KW_COL_RESIZE, Qt::SizeHorCursor},   {tui::KW_NS_RESIZE, Qt::SizeVerCursor},
      {tui::KW_NONE, Qt::BlankCursor},           {tui::KW_NOT_ALLOWED, Qt::ForbiddenCursor},
      {tui::KW_AUTO, Qt::ArrowCursor},           {tui::KW_WAIT, Qt::WaitCursor},
  };
  // The cast narrows the keyword to eight bits, so a table entry above 255 would look up a
  // different keyword.
  for (const auto& c : cases) EXPECT_EQ(tui::cursor_for_keyword(static_cast<std::uint8_t>(c.keyword)), c.shape) << c.keyword;
}

// Key presses as Qt delivers them reach the document's key and character entry points: Alt
// alone makes a menu key without a character, Ctrl with Alt is AltGr and types.
TEST(ViewKeys, CharactersFollowKeysExceptForMenuKeys) {
  tui_view_test::app();
  tarvoui_view::install_qt_services();
  QWidget top;
  top.resize(200, 100);
  tui_host* host = tui_host_create();
  const char* html = "<input id=f>";
  tui_load_html(host, html, std::strlen(html));
  ASSERT_EQ(tui_attach(host, &top), 0) << tui_last_error();
  tui_host_set_bounds(host, 0, 0, 200, 100);
  tui_document* doc = tui_host_document(host);
  tui_node* f = tui_get_element_by_id(doc, "f", 1);
  const tui_rect r = tui_element_rect(f);
  // A press and a release just inside the input's corner focus it, which gives the keys below
  // their target.
  tui_input_pointer_button(doc, 0, 1, r.x + 2, r.y + 2, 0, 0);
  tui_input_pointer_button(doc, 0, 0, r.x + 2, r.y + 2, 0, 0);
  tui::ViewWidget& widget = *tui::qt_view(host->view).widget;
  const struct {
    int key;
    Qt::KeyboardModifiers modifiers;
    const char* text;
  } presses[] = {
      {Qt::Key_A, Qt::NoModifier, "a"},
      {Qt::Key_B, Qt::AltModifier, "b"},
      {Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier, "@"},
      {Qt::Key_C, Qt::ControlModifier, "\x03"},
      {Qt::Key_Left, Qt::NoModifier, ""},
      {Qt::Key_D, Qt::ShiftModifier, "D"},
  };
  for (const auto& p : presses) {
    // The events go straight to the widget, so the window need not be shown or active for this
    // test.
    QKeyEvent down(QEvent::KeyPress, p.key, p.modifiers, QString::fromUtf8(p.text));
    QCoreApplication::sendEvent(&widget, &down);
    QKeyEvent up(QEvent::KeyRelease, p.key, p.modifiers, QString::fromUtf8(p.text));
    QCoreApplication::sendEvent(&widget, &up);
  }
  size_t length = 0;
  const char* value = tui_get_value(f, &length);
  // The a is typed, Alt+B types nothing, and Ctrl+Alt+Q adds the @, giving "a@". Ctrl+C adds
  // nothing, Left puts the caret before the @, and D goes in there: "aD@".
  EXPECT_EQ(std::string(value, length), "aD@");
  // The host goes first, while the widget it was attached to is still alive.
  tui_host_destroy(host);
}

}  // namespace
