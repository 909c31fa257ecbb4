// Pieces of the view's input that need no window: the edit menu's items and separators, key
// codes, characters with Ctrl taken away, and cursor shapes by keyword.
#include <gtest/gtest.h>

#include <QKeyEvent>

#include "css/vocabulary.hpp"
#include "view_test_support.hpp"
#include "window/edit_menu.hpp"
#include "window/key_mapping.hpp"

namespace {

using tui::EditMenuEntry;

std::string shape(const std::vector<EditMenuEntry>& entries) {
  std::string out;
  for (const EditMenuEntry& e : entries) out += e.command == 0 ? '|' : static_cast<char>('0' + e.command);
  return out;
}

TEST(EditMenu, SeparatorsStandOnlyBetweenShownGroups) {
  tui_view_test::app();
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
  EXPECT_EQ(tui::map_key(Qt::Key_Eacute, "\xC3\xA9"), 0xE9);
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
  for (const auto& c : cases) EXPECT_EQ(tui::cursor_for_keyword(static_cast<std::uint8_t>(c.keyword)), c.shape) << c.keyword;
}

}  // namespace
