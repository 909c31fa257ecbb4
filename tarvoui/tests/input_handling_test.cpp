// Keys, pointer, wheel, focus, hover, tooltip, context menu and cursor through the input entry
// points.
#include "css/vocabulary.hpp"
#include "edit_state/edit_state.hpp"
#include "input_fixture.hpp"

namespace {

using namespace tui_input_test;

// Boxes a and b fill the top half of p side by side. Below y = 50 only p is hit, for example at
// (150, 60).
constexpr const char* BOXES =
    "#p{position:absolute;left:0;top:0;width:200px;height:100px}"
    "#a{position:absolute;left:0;top:0;width:100px;height:50px}"
    "#b{position:absolute;left:100px;top:0;width:100px;height:50px}";

using Input = InputFixture;

TEST_F(Input, PressOnAChildAndReleaseOnItsSiblingClicksTheParent) {
  load(R"(<div id="p"><div id="a"></div><div id="b"></div></div>)", BOXES);
  listen("p", {"click", "mousedown", "mouseup"});
  press(10, 10);
  // The press was on a and the release is on b, so the click goes to their nearest common
  // ancestor, p, after the mouseup.
  release(150, 10);
  EXPECT_EQ(log.joined(), "mousedown@p mouseup@p click@p");
  log.entries.clear();
  press(10, 10);
  release(20, 20);
  EXPECT_EQ(log.joined(), "mousedown@p mouseup@p click@p");  // bubbling from a, at a
  log.entries.clear();
  press(10, 10, 2);
  release(10, 10, 2);
  EXPECT_EQ(log.joined(), "mousedown@p mouseup@p");  // no click for other buttons
}

TEST_F(Input, MovingFromAChildToItsParentLeavesOnlyTheChild) {
  load(R"(<div id="p"><div id="a"></div></div>)", BOXES);
  listen("p", {"mouseenter", "mouseleave"});
  listen("a", {"mouseenter", "mouseleave"});
  struct Step {
    float x, y;
    const char* events;
  } steps[] = {
      {10, 10, "mouseenter@p mouseenter@a"},
      {150, 60, "mouseleave@a"},
      {10, 10, "mouseenter@a"},
      {300, 250, "mouseleave@a mouseleave@p"},
  };
  for (const Step& s : steps) {
    log.entries.clear();
    tui_input_pointer_move(doc, s.x, s.y, 0);
    EXPECT_EQ(log.joined(), s.events) << s.x << "," << s.y;
  }
  // Brings the pointer back inside and then drops the enter events, so that the log shows only
  // what leaving the window fires: the same as moving off both boxes.
  tui_input_pointer_move(doc, 10, 10, 0);
  log.entries.clear();
  tui_input_pointer_leave(doc);
  EXPECT_EQ(log.joined(), "mouseleave@a mouseleave@p");
}

TEST_F(Input, TabWrapsAndSkipsNegativeTabindex) {
  load(R"(<input id="one"><div id="d" tabindex="0">d</div><input id="skip" tabindex="-1">)"
       R"(<button id="off" disabled>x</button><a id="link" href="#">l</a><a id="plain">p</a>)"
       R"(<select id="last"><option>o</option></select>)");
  // The walk passes over the negative tabindex, the disabled button and the link without href,
  // then wraps from the last element to the first.
  const char* forward[] = {"one", "d", "link", "last", "one"};
  for (const char* expected : forward) {
    EXPECT_EQ(key(KEY_TAB), 1);
    EXPECT_EQ(focused_id(), expected);
  }
  // Starts at "one", where the forward walk ended, so the first step back wraps to the end.
  const char* backward[] = {"last", "link", "d"};
  for (const char* expected : backward) {
    key(KEY_TAB, MOD_SHIFT);
    EXPECT_EQ(focused_id(), expected);
  }
  // Focusable by click though skipped by Tab.
  click_on("skip");
  EXPECT_EQ(focused_id(), "skip");
  // Tab continues from the place of the focused element in the document even though that element
  // isn't a tab stop itself. The disabled button comes next and is passed over, so the link gets
  // the focus.
  key(KEY_TAB);
  EXPECT_EQ(focused_id(), "link");
  // With Ctrl held, Tab is reported as not handled, which leaves the combination to the host.
  EXPECT_EQ(key(KEY_TAB, MOD_CTRL), 0);
}

TEST_F(Input, FocusMovesFireBlurThenFocus) {
  load(R"(<input id="x"><input id="y"><div id="plain">text</div>)");
  listen("x", {"focus", "blur"});
  listen("y", {"focus", "blur"});
  // Moving from one input to another fires blur on the old one before focus on the new one. The
  // last click only causes a blur, as nothing there takes the focus.
  click_on("x");
  click_on("y");
  click_on("plain");  // nothing focusable: the focus goes
  EXPECT_EQ(log.joined(), "focus@x blur@x focus@y blur@y");
  EXPECT_EQ(focused_id(), "");
}

void prevent(tui_event* e, void*) { tui_event_prevent_default(e); }

TEST_F(Input, APreventedMousedownOnASelectNeitherOpensNorFocuses) {
  load(R"(<input id="i"><select id="s"><option>a</option><option>b</option></select>)");
  click_on("i");
  // Both opening the pop-up and taking the focus are default actions of the press, so preventing
  // mousedown stops both, and the first input keeps the focus.
  tui_on(id("s"), "mousedown", 9, prevent, nullptr);
  click_on("s");
  EXPECT_EQ(doc->popup, nullptr);
  EXPECT_EQ(focused_id(), "i");
}

TEST_F(Input, APreventedKeydownSwallowsTheNextCharacter) {
  load(R"(<input id="i">)");
  click_on("i");
  tui_on(id("i"), "keydown", 7, prevent, nullptr);
  // The prevented key press reports 1, and so does the character after it, although it is not
  // inserted. Only one character is swallowed: 'b' arrives without a key press of its own and is
  // typed.
  EXPECT_EQ(tui_input_key(doc, 1, KEY_A, 0, 'a', 0), 1);
  EXPECT_EQ(tui_input_char(doc, 'a', 0), 1);
  EXPECT_EQ(tui_input_char(doc, 'b', 0), 1);
  EXPECT_EQ(value("i"), "b");
}

TEST_F(Input, CtrlCharactersAreNotTypedButAltGrOnesAre) {
  load(R"(<input id="i">)");
  click_on("i");
  // AltGr arrives as Ctrl and Alt together, so those characters are typed while plain Ctrl ones
  // are refused. Control characters, here 7 and 127, are refused even without modifiers.
  const struct {
    std::uint32_t c;
    std::int32_t mods;
    int handled;
  } cases[] = {
      {'q', MOD_CTRL, 0}, {'@', MOD_CTRL | MOD_ALT, 1}, {0x20AC, MOD_CTRL | MOD_ALT, 1}, {'x', MOD_SHIFT, 1},
      {7, 0, 0},          {127, 0, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(tui_input_char(doc, c.c, c.mods), c.handled) << c.c;
  EXPECT_EQ(value("i"), "@\xE2\x82\xAC" "x");
}

TEST_F(Input, AWheelNotchOverASnappingTextareaScrollsWholeLines) {
  std::string lines;
  for (int i = 0; i < 40; ++i) lines += "line\n";
  load("<textarea id=\"t\">" + lines + "</textarea><div id=\"far\" style=\"height:2000px\"></div>",
       "#t{display:block;width:200px;height:85px;font:14px/17px sans-serif;overflow:auto;scroll-snap-type:y mandatory;"
       "padding:0;border:0}");
  tui_node* t = id("t");
  if (!t->layout_box) tui_element_rect(t);
  // A notch of -1 scrolls down. Its 100 px are about 5.9 lines of 17 px, which snapping turns into
  // six whole lines, 102 px.
  tui_input_wheel(doc, 50, 40, -1, 0);
  EXPECT_FLOAT_EQ(t->scroll_y, 102);  // six 17 px lines
  tui_input_wheel(doc, 50, 40, 1, 0);
  EXPECT_FLOAT_EQ(t->scroll_y, 0);
  // Over the page the amount is 100 px per notch.
  tui_input_wheel(doc, 300, 200, -2, 0);
  EXPECT_FLOAT_EQ(doc->html->scroll_y, 200);
}

TEST_F(Input, ContextMenuFlagsFollowTheInputAndNeverOfferRedo) {
  load(R"(<input id="i" value="hello"><p id="t">some text</p>)");
  click_on("i");
  // Selects all five characters. The secondary click below lands inside that selection and must
  // not collapse it, which the anchor and caret checks confirm.
  key(KEY_A, MOD_CTRL);
  headless_clipboard() = "clip";
  const tui_rect r = rect("i");
  click(r.x + 4, r.y + 4, 2);
  float x = 0, y = 0;
  std::uint8_t flags[8];
  ASSERT_EQ(tui_take_context_menu_request(doc, &x, &y, flags), 1);
  // The length is given explicitly because the expected bytes begin with zeros, and a plain string
  // literal would end at the first one.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(flags), 8), std::string("\0\0\1\1\1\1\1\0", 8));
  EXPECT_EQ(doc->focused->edit->anchor, 0u);  // the selection stayed
  EXPECT_EQ(doc->focused->edit->caret, 5u);
  // Taking a request consumes it: a second call without another click returns 0.
  EXPECT_EQ(tui_take_context_menu_request(doc, &x, &y, flags), 0);  // consumed
  // After an edit: undo, never redo.
  type("z");
  // Undoing the only edit empties the undo stack, so flag 1 drops to 0. Flag 7 stays 0 although
  // there is now something to redo.
  key(KEY_Z, MOD_CTRL);
  click(r.x + 4, r.y + 4, 2);
  ASSERT_EQ(tui_take_context_menu_request(doc, &x, &y, flags), 1);
  EXPECT_EQ(flags[7], 0);
  EXPECT_EQ(flags[1], 0);  // the undo stack emptied into redo
  type("w");
  click(r.x + 4, r.y + 4, 2);
  ASSERT_EQ(tui_take_context_menu_request(doc, &x, &y, flags), 1);
  EXPECT_EQ(flags[1], 1);
  // A secondary click outside any selection asks for no menu.
  const tui_rect p = rect("t");
  click(p.x + 2, p.y + 2, 2);
  EXPECT_EQ(tui_take_context_menu_request(doc, &x, &y, flags), 0);
}

TEST_F(Input, TooltipsShowAfterTheDelayFollowTheTitleAndHide) {
  load(R"(<div id="tip" title="first" style="width:100px;height:40px">x</div><div id="no">y</div>)");
  tui_input_pointer_move(doc, 10, 10, 0);
  EXPECT_EQ(doc->tooltip_pending, 1);
  // Shows the pending tooltip directly, so the test doesn't have to wait for the delay.
  tui_tooltip_show(doc);
  ASSERT_NE(doc->tooltip, nullptr);
  size_t n = 0;
  EXPECT_EQ(std::string(tui_get_text_content(doc->tooltip, &n)), "first");
  // The tooltip is placed relative to the pointer at (10, 10): 12 px to the right and 20 px below,
  // giving 22 and 30.
  EXPECT_EQ(std::string(tui_get_attribute(doc->tooltip, "style", 5, &n)), "left:22px;top:30px");
  // Changing the title while the tooltip is visible updates its text in place; setting it to empty
  // removes the tooltip at once.
  tui_set_attribute(id("tip"), "title", 5, "second", 6);
  EXPECT_EQ(std::string(tui_get_text_content(doc->tooltip, &n)), "second");
  tui_set_attribute(id("tip"), "title", 5, "", 0);
  EXPECT_EQ(doc->tooltip, nullptr);
  tui_set_attribute(id("tip"), "title", 5, "third", 5);
  // Moving the pointer over the element again makes a tooltip pending once more, as it does after
  // each of the hides below.
  tui_input_pointer_move(doc, 12, 10, 0);
  tui_tooltip_show(doc);
  ASSERT_NE(doc->tooltip, nullptr);
  key(KEY_SHIFT);  // a key press hides it
  EXPECT_EQ(doc->tooltip, nullptr);
  tui_input_pointer_move(doc, 14, 10, 0);
  tui_tooltip_show(doc);
  ASSERT_NE(doc->tooltip, nullptr);
  tui_set_window_active(doc, 0);
  EXPECT_EQ(doc->tooltip, nullptr);
}

TEST_F(Input, CursorByElementAndText) {
  load(R"(<div id="hand" style="cursor:pointer;height:20px">x</div><input id="i"><p id="t">text</p>)"
       R"(<div id="e" style="height:30px"></div>)");
  // The offsets are from each element's top left corner. The point in "hand" is over its letter,
  // so this row also shows that the cursor property wins over the text cursor.
  const struct {
    const char* element;
    float dx, dy;
    std::int32_t cursor;
  } cases[] = {
      {"hand", 2, 2, tui::KW_POINTER}, {"i", 4, 4, tui::KW_TEXT}, {"t", 2, 4, tui::KW_TEXT}, {"e", 2, 2, tui::KW_DEFAULT},
  };
  for (const auto& c : cases) {
    const tui_rect r = rect(c.element);
    tui_input_pointer_move(doc, r.x + c.dx, r.y + c.dy, 0);
    EXPECT_EQ(tui_cursor_at_pointer(doc), c.cursor) << c.element;
  }
  EXPECT_EQ(tui_cursor_at_pointer(nullptr), tui::KW_DEFAULT);
}

TEST_F(Input, SpaceOnAButtonClicksItAndKeysGoToTheBodyWithoutFocus) {
  load(R"(<button id="b">go</button>)");
  listen("b", {"click"});
  // The body has no id, so its entries read "keydown@?". The key event bubbles up to it from the
  // button before the default action clicks the button, and that gives the order expected below.
  tui_on(tui_document_root(doc)->first_child, "keydown", 7, record, &log);
  key(KEY_ESCAPE);
  click_on("b");
  log.entries.clear();
  EXPECT_EQ(key(KEY_SPACE), 1);
  EXPECT_EQ(key(KEY_ENTER), 1);
  EXPECT_EQ(log.joined(), "keydown@? click@b keydown@? click@b");
}

// Calls that return a value must give 0 for a null document. For the others the check is simply
// that they return without touching it.
TEST_F(Input, EntryPointsAcceptANullDocument) {
  EXPECT_EQ(tui_input_key(nullptr, 1, KEY_A, 0, 'a', 0), 0);
  EXPECT_EQ(tui_input_char(nullptr, 'a', 0), 0);
  tui_input_pointer_button(nullptr, 0, 1, 0, 0, 0, 0);
  tui_input_pointer_move(nullptr, 0, 0, 0);
  tui_input_pointer_leave(nullptr);
  tui_input_wheel(nullptr, 0, 0, 1, 0);
  tui_input_composition_update(nullptr, "a", 1, 1);
  tui_input_composition_commit(nullptr, "a", 1);
  tui_input_composition_cancel(nullptr);
  tui_input_edit_command(nullptr, 3);
  tui_tooltip_show(nullptr);
  tui_set_view_focused(nullptr, 1);
  tui_rect r{};
  EXPECT_EQ(tui_focus_caret_rect(nullptr, &r), 0);
  EXPECT_EQ(tui_focus_is_editable(nullptr), 0);
}

}  // namespace
