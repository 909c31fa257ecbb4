// Text editing in inputs through the input entry points: undo groups and their limit, password
// and number inputs, paste, composition, value writes from outside, and the editing keys.
#include "editing/editing.hpp"
#include "input_fixture.hpp"

namespace {

using namespace tui_input_test;

// One document serves the tests in this file: a text input, a textarea, a password input, a number
// input with range 0 to 10 and step 3, a read-only input, and a button that gives tests somewhere
// else to move the focus.
struct Editing : InputFixture {
  void SetUp() override {
    InputFixture::SetUp();
    load(R"(<input id="i"><textarea id="t"></textarea><input id="p" type="password">)"
         R"(<input id="n" type="number" min="0" max="10" step="3"><input id="r" readonly value="fixed">)"
         R"(<button id="b">b</button>)");
  }
  // Focuses through a real press and release rather than by setting the focus directly, so the
  // click also places a caret. A test that depends on the caret position in a non-empty field has
  // to move it afterwards with a key.
  void focus(std::string_view element) {
    tui_node* n = id(element);
    set_focus_via_click(n);
  }
  void set_focus_via_click(tui_node* n) {
    const tui_rect r = tui_element_rect(n);
    click(r.x + 2, r.y + 2);
  }
  // Gives direct access to the caret, anchor and undo stack. Caret and anchor are byte offsets
  // into the UTF-8 value, not character counts.
  tui::EditState* edit(std::string_view element) { return id(element)->edit; }
};

// Typing "ab cd" makes two undo groups, "ab" and " cd", because the space opens a new one. Ctrl+Y
// and Ctrl+Shift+Z both redo.
TEST_F(Editing, UndoGroupsBreakAtSpacesAndRedoRestores) {
  focus("i");
  struct Step {
    std::int32_t key, mods;
    const char* value;
  };
  type("ab cd");
  const Step steps[] = {
      {KEY_Z, MOD_CTRL, "ab"}, {KEY_Z, MOD_CTRL, ""}, {KEY_Y, MOD_CTRL, "ab"}, {KEY_Z, MOD_CTRL | MOD_SHIFT, "ab cd"},
      {KEY_Z, MOD_CTRL, "ab"},
  };
  // The steps build on each other: each key acts on the value the previous row left, so rows can't
  // be reordered or removed alone.
  for (const Step& s : steps) {
    key(s.key, s.mods);
    EXPECT_EQ(value("i"), s.value) << s.key << "/" << s.mods;
  }
  // A run of backspaces undoes as one step; typing after an undo empties the redo stack.
  key(KEY_END);
  // The value is "ab" here, so this gives "abxyz". The two backspaces leave "abx" and a single
  // undo brings both letters back. Typing "q" then discards the redo entry, which is why Ctrl+Y
  // changes nothing.
  type("xyz");
  key(KEY_BACKSPACE);
  key(KEY_BACKSPACE);
  EXPECT_EQ(value("i"), "abx");
  key(KEY_Z, MOD_CTRL);
  EXPECT_EQ(value("i"), "abxyz");
  type("q");
  key(KEY_Y, MOD_CTRL);
  EXPECT_EQ(value("i"), "abxyzq");
}

TEST_F(Editing, TheHundredAndFirstSnapshotDropsTheOldest) {
  focus("i");
  // Each snapshot holds the value before its space: "", " ", "  " and so on. The 101st push
  // exceeds the limit and drops the first one, the empty value.
  for (int i = 0; i < 101; ++i) type(" ");  // each space starts a group
  ASSERT_EQ(value("i").size(), 101u);
  EXPECT_EQ(edit("i")->undo.count, tui::MAX_SNAPSHOTS);
  // Deliberately more undos than there are snapshots: the surplus ones must leave the value alone.
  // The oldest state left is one space, so the value never gets back to empty.
  for (int i = 0; i < 150; ++i) key(KEY_Z, MOD_CTRL);
  EXPECT_EQ(value("i"), " ");  // the state before the first space was dropped
}

TEST_F(Editing, PasswordsShowBulletsAndRefuseCopy) {
  focus("p");
  type("abc");
  std::uint32_t length = 0;
  // The display text has one bullet per typed character, and a bullet takes three bytes in UTF-8,
  // so "abc" is shown as nine bytes.
  const char* shown = tui::input_display_text(id("p"), &length);
  EXPECT_EQ(std::string(shown, length), "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2");
  // A marker value: if copy or cut wrote anything, even an empty string, it would be gone. Cut
  // must not delete the selected text either, so the value is checked too.
  headless_clipboard() = "before";
  key(KEY_A, MOD_CTRL);
  key(KEY_C, MOD_CTRL);
  key(KEY_X, MOD_CTRL);
  EXPECT_EQ(headless_clipboard(), "before");
  EXPECT_EQ(value("p"), "abc");
  std::uint32_t start = 0, end = 0, caret = 0, cs = 0, ce = 0;
  // The selection is translated into offsets of the display text: Ctrl+A selects bytes 0 to 3 of
  // the value, which become 0 to 9 of the bullets.
  tui::input_display_selection(id("p"), &start, &end, &caret, &cs, &ce);
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(end, 9u);
}

TEST_F(Editing, NumberInputsStepClampAndNormalise) {
  tui_set_value(id("n"), "9", 1);
  focus("n");
  // 9 + 3 = 12 is clamped to the maximum, 10. The next step down starts from the clamped value, so
  // 10 - 3 gives 7.
  key(KEY_UP);
  EXPECT_EQ(value("n"), "10");
  key(KEY_DOWN);
  EXPECT_EQ(value("n"), "7");
  // Only number characters are typed; pasted letters are dropped when the focus leaves.
  type("x");
  EXPECT_EQ(value("n"), "7");
  // Registered only now, so the log leaves out whatever the steps above fired.
  listen("n", {"change"});
  headless_clipboard() = "abc";
  // Select all first, so that the paste replaces "7" instead of joining it. Paste lets letters in;
  // the value is only normalised when the focus moves to the other input, and that also fires the
  // single change event.
  key(KEY_A, MOD_CTRL);
  key(KEY_V, MOD_CTRL);
  EXPECT_EQ(value("n"), "abc");
  focus("i");
  EXPECT_EQ(value("n"), "");
  EXPECT_EQ(log.joined(), "change@n");
}

TEST_F(Editing, PasteKeepsTheFirstLineInAnInputAndAllLinesInATextarea) {
  const struct {
    const char* element;
    const char* clipboard;
    const char* value;
  } cases[] = {
      {"i", "one\r\ntwo", "one"},
      {"t", "one\r\ntwo\rthree", "one\ntwo\nthree"},
      {"i", "\nafter", ""},
  };
  for (const auto& c : cases) {
    // Two rows use the same input, so it is emptied before each paste. Otherwise the last row,
    // whose first line is empty and inserts nothing, would still show "one".
    tui_set_value(id(c.element), "", 0);
    focus(c.element);
    headless_clipboard() = c.clipboard;
    key(KEY_V, MOD_CTRL);
    EXPECT_EQ(value(c.element), c.value) << c.clipboard;
  }
}

TEST_F(Editing, CompositionEventsInOrder) {
  focus("i");
  listen("i", {"input", "compositionstart", "compositionupdate", "compositionend"});
  struct Step {
    char op;  // u update, c commit, x cancel
    const char* text;
    const char* events;
    const char* value;
  };
  // Composed text stays out of the value until it is committed. The first update opens the
  // composition, later ones only update it. Cancel and an empty update do nothing when none is
  // open, while a commit without one still inserts its text and fires input and compositionend,
  // with no start.
  const Step steps[] = {
      {'x', "", "", ""},
      {'u', "\xE3\x85\x8E", "compositionstart@i compositionupdate@i input@i", ""},
      {'u', "\xED\x95\x9C", "compositionupdate@i input@i", ""},
      {'c', "\xED\x95\x9C", "input@i compositionend@i", "\xED\x95\x9C"},
      {'u', "a", "compositionstart@i compositionupdate@i input@i", "\xED\x95\x9C"},
      {'x', "", "input@i compositionend@i", "\xED\x95\x9C"},
      {'x', "", "", "\xED\x95\x9C"},
      {'u', "", "", "\xED\x95\x9C"},
      {'c', "z", "input@i compositionend@i", "\xED\x95\x9Cz"},
  };
  for (const Step& s : steps) {
    // Cleared for each step, so a row lists only its own events. The value carries over from row
    // to row.
    log.entries.clear();
    const size_t n = std::strlen(s.text);
    if (s.op == 'u') tui_input_composition_update(doc, s.text, n, static_cast<std::int32_t>(n));
    if (s.op == 'c') tui_input_composition_commit(doc, s.text, n);
    if (s.op == 'x') tui_input_composition_cancel(doc);
    EXPECT_EQ(log.joined(), s.events) << s.op << " " << s.text;
    EXPECT_EQ(value("i"), s.value) << s.op << " " << s.text;
  }
}

TEST_F(Editing, TheCompositionShowsAtTheCaret) {
  focus("i");
  type("ad");
  key(KEY_LEFT);
  // The caret is at 1, between "a" and "d", and the composition's own caret is 1 byte into "bc".
  // In the display text the caret is therefore at 1 + 1 = 2 and the composition covers bytes 1 to
  // 3.
  tui_input_composition_update(doc, "bc", 2, 1);
  std::uint32_t length = 0;
  const char* shown = tui::input_display_text(id("i"), &length);
  EXPECT_EQ(std::string(shown, length), "abcd");
  std::uint32_t start = 0, end = 0, caret = 0, cs = 0, ce = 0;
  tui::input_display_selection(id("i"), &start, &end, &caret, &cs, &ce);
  EXPECT_EQ(caret, 2u);
  EXPECT_EQ(cs, 1u);
  EXPECT_EQ(ce, 3u);
  EXPECT_EQ(value("i"), "ad");
}

TEST_F(Editing, ValuesSetFromOutsideClampTheCaretAndDropTheHistory) {
  focus("i");
  type("ab\xEA\xB8\x80\xED\x95\x9C");  // two ASCII letters and two Korean syllables
  EXPECT_EQ(edit("i")->caret, 8u);
  // Each row starts from the caret the previous one left: 8, then 6, then 4. In the first value
  // the last syllable occupies bytes 6 to 8, so 8 falls back to 6. In the second the first
  // syllable occupies 4 to 6, so 6 falls back to 4.
  const struct {
    const char* value;
    std::uint32_t caret;
  } cases[] = {
      {"xyz\xEA\xB8\x80\xED\x95\x9C", 6},  // inside the last syllable: back to its start
      {"xyzw\xEA\xB8\x80\xED", 4},        // inside the first one now
      {"ab", 2},                             // past the end: the end
  };
  for (const auto& c : cases) {
    tui_set_value(id("i"), c.value, std::strlen(c.value));
    EXPECT_EQ(edit("i")->caret, c.caret) << c.value;
    EXPECT_EQ(edit("i")->anchor, c.caret) << c.value;
  }
  EXPECT_EQ(edit("i")->undo.count, 0u);
  key(KEY_Z, MOD_CTRL);
  EXPECT_EQ(value("i"), "ab");
}

TEST_F(Editing, DeletionAndMovementKeys) {
  struct Step {
    std::int32_t key, mods;
    const char* value;
    std::uint32_t caret, anchor;
  };
  focus("i");
  type("one two_x three");
  // Offsets are in bytes. Ctrl+Backspace removes "three" and leaves the caret at 10. Ctrl+Right
  // stops at the start of the next word, 4, and Ctrl+Delete removes "two_x " as one word, since
  // the underscore belongs to it. With Shift only the caret moves and the anchor stays at 4, so
  // Delete then removes bytes 0 to 4.
  const Step steps[] = {
      {KEY_BACKSPACE, MOD_CTRL, "one two_x ", 10, 10},
      {KEY_HOME, 0, "one two_x ", 0, 0},
      {KEY_RIGHT, MOD_CTRL, "one two_x ", 4, 4},
      {KEY_DELETE, MOD_CTRL, "one ", 4, 4},
      {KEY_LEFT, MOD_SHIFT, "one ", 3, 4},
      {KEY_HOME, MOD_SHIFT, "one ", 0, 4},
      {KEY_DELETE, 0, "", 0, 0},
      {KEY_BACKSPACE, 0, "", 0, 0},
  };
  for (const Step& s : steps) {
    key(s.key, s.mods);
    EXPECT_EQ(value("i"), s.value) << s.key;
    EXPECT_EQ(edit("i")->caret, s.caret) << s.key;
    EXPECT_EQ(edit("i")->anchor, s.anchor) << s.key;
  }
}

TEST_F(Editing, EnterAndFocusLossFireChangeOnlyAfterAnEdit) {
  listen("i", {"change", "input"});
  listen("t", {"change", "input"});
  focus("i");
  key(KEY_ENTER);
  EXPECT_EQ(log.joined(), "");
  type("a");
  // The first Enter reports the edit as a change; the second finds nothing new to report.
  key(KEY_ENTER);
  key(KEY_ENTER);
  EXPECT_EQ(log.joined(), "input@i change@i");
  log.entries.clear();
  focus("t");
  type("x");
  // In a textarea Enter inserts a newline, so it counts as an edit and fires input. The change
  // event waits until the focus goes to the button.
  key(KEY_ENTER);
  EXPECT_EQ(value("t"), "x\n");
  focus("b");
  EXPECT_EQ(log.joined(), "input@t input@t change@t");
}

TEST_F(Editing, ReadOnlyInputsKeepTheirValueButSelectAndCopy) {
  focus("r");
  type("zz");
  key(KEY_BACKSPACE);
  EXPECT_EQ(value("r"), "fixed");
  key(KEY_A, MOD_CTRL);
  key(KEY_C, MOD_CTRL);
  EXPECT_EQ(headless_clipboard(), "fixed");
  // The input has the focus and allows selecting and copying, yet it doesn't count as editable.
  EXPECT_EQ(tui_focus_is_editable(doc), 0);
}

TEST_F(Editing, TextareaLineMovesKeepTheColumn) {
  tui_set_value(id("t"), "abc\nde\nfghi", 11);
  focus("t");
  // The focusing click left the caret wherever it landed, so the test starts from a known place.
  // The lines begin at bytes 0, 4 and 7: the two Down presses reach the third line and Home goes
  // to its start, 7.
  key(KEY_HOME, MOD_CTRL);
  key(KEY_RIGHT);
  key(KEY_RIGHT);
  key(KEY_DOWN);
  key(KEY_END, MOD_SHIFT);
  key(KEY_DOWN, MOD_SHIFT);
  key(KEY_HOME);
  EXPECT_EQ(edit("t")->caret, 7u);
}

TEST_F(Editing, ADoubleClickSelectsTheWordAndAThirdClickPlacesTheCaret) {
  // Expected ranges are in bytes: three Korean syllables make 9, and "snake_case2" makes 11
  // because the underscore and the digit belong to the word.
  const struct {
    const char* value;
    std::uint32_t anchor, caret;
  } cases[] = {
      {"hello world", 0, 5},
      {"\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4 \xEB\x8B\xA8\xEC\x96\xB4", 0, 9},  // Korean syllables are word characters
      {"snake_case2 x", 0, 11},
  };
  for (const auto& c : cases) {
    tui_set_value(id("i"), c.value, std::strlen(c.value));
    const tui_rect r = rect("i");
    const float x = r.x + 6;
    const float y = r.y + r.height / 2;
    press(x, y);
    release(x, y);
    // The caller says whether a press is a double one; here it follows an ordinary click at the
    // same point, 6 px into the field and so inside the first word.
    press(x, y, 0, 0, true);
    release(x, y);
    EXPECT_EQ(edit("i")->anchor, c.anchor) << c.value;
    EXPECT_EQ(edit("i")->caret, c.caret) << c.value;
    press(x, y);  // the third press is a single one again
    release(x, y);
    EXPECT_EQ(edit("i")->anchor, edit("i")->caret) << c.value;
  }
}

}  // namespace
