// The caret in laid-out control text: its rectangle, clicks at a point, visual movement in
// right-to-left text, visual lines in a wrapping textarea, and the edit scroll that keeps it in
// view. The fallback measurer makes every ASCII character 8 px and every Hebrew letter 8 px.
#include "edit_state/edit_state.hpp"
#include "editing/editing.hpp"
#include "input_fixture.hpp"
#include "layout/edit_scroll.hpp"

namespace {

using namespace tui_input_test;

constexpr float CHAR = 8;
constexpr float TEXT_LEFT = 5;  // 1 px border and 4 px padding

struct Caret : InputFixture {
  void SetUp() override {
    InputFixture::SetUp();
    load(R"(<input id="i" value="hello world"><input id="narrow" style="width:40px">)"
         R"(<input id="rtl" dir="rtl" value="&#x5d0;&#x5d1;&#x5d2;">)"
         R"(<textarea id="t" style="width:60px;height:100px">aaaa bbbb cc</textarea>)",
         "input,textarea{display:block}");
  }
  tui::EditState* edit(std::string_view element) { return id(element)->edit; }
  float local_caret_x(std::string_view element) {
    tui_rect caret{};
    EXPECT_EQ(tui_focus_caret_rect(doc, &caret), 1);
    return caret.x - rect(element).x;
  }
  void click_at_char(std::string_view element, int index, bool twice = false) {
    const tui_rect r = rect(element);
    const float x = r.x + TEXT_LEFT + index * CHAR + 1;
    const float y = r.y + r.height / 2;
    click(x, y);
    if (twice) {
      press(x, y, 0, 0, true);
      release(x, y);
    }
  }
};

TEST_F(Caret, ClicksPlaceTheCaretAndTheRectangleFollowsIt) {
  click_at_char("i", 7);
  EXPECT_EQ(edit("i")->caret, 7u);
  EXPECT_FLOAT_EQ(local_caret_x("i"), TEXT_LEFT + 7 * CHAR);
  tui_rect caret{};
  tui_focus_caret_rect(doc, &caret);
  EXPECT_FLOAT_EQ(caret.width, 1);
  EXPECT_FLOAT_EQ(caret.height, 20);
  key(KEY_END);
  EXPECT_FLOAT_EQ(local_caret_x("i"), TEXT_LEFT + 11 * CHAR);
  click_at_char("i", 8, true);
  EXPECT_EQ(edit("i")->anchor, 6u);
  EXPECT_EQ(edit("i")->caret, 11u);
  // Shift+click extends from the anchor; a drag moves the caret.
  const tui_rect r = rect("i");
  click(r.x + TEXT_LEFT + 2 * CHAR, r.y + 10, 0, MOD_SHIFT);
  EXPECT_EQ(edit("i")->anchor, 6u);
  EXPECT_EQ(edit("i")->caret, 2u);
  press(r.x + TEXT_LEFT + 1 * CHAR, r.y + 10);
  tui_input_pointer_move(doc, r.x + TEXT_LEFT + 4 * CHAR, r.y + 10, 0);
  release(r.x + TEXT_LEFT + 4 * CHAR, r.y + 10);
  EXPECT_EQ(edit("i")->anchor, 1u);
  EXPECT_EQ(edit("i")->caret, 4u);
}

TEST_F(Caret, ArrowsMoveVisuallyInRightToLeftText) {
  click_at_char("rtl", 0);
  const std::uint32_t start = edit("rtl")->caret;
  // The visual left of a right-to-left run is its logical end.
  EXPECT_EQ(start, 6u);
  struct Step {
    std::int32_t key;
    std::uint32_t caret;
  } steps[] = {{KEY_LEFT, 6}, {KEY_RIGHT, 4}, {KEY_RIGHT, 2}, {KEY_RIGHT, 0}, {KEY_RIGHT, 0}, {KEY_LEFT, 2}};
  for (const Step& s : steps) {
    key(s.key);
    EXPECT_EQ(edit("rtl")->caret, s.caret) << s.key;
  }
}

TEST_F(Caret, TextareaLinesAreVisualLines) {
  const tui_rect r = rect("t");
  click(r.x + TEXT_LEFT + 2 * CHAR + 1, r.y + 10);  // "aa|aa bbbb cc", first visual line
  EXPECT_EQ(edit("t")->caret, 2u);
  key(KEY_END);
  EXPECT_EQ(edit("t")->caret, 4u);  // before the space the line wraps at
  key(KEY_DOWN);
  EXPECT_EQ(edit("t")->caret, 9u);  // "bbbb" at the same x
  key(KEY_HOME);
  EXPECT_EQ(edit("t")->caret, 5u);
  key(KEY_UP);
  EXPECT_EQ(edit("t")->caret, 0u);
  key(KEY_UP);
  EXPECT_EQ(edit("t")->caret, 0u);
  key(KEY_END, MOD_CTRL);
  EXPECT_EQ(edit("t")->caret, 12u);
  key(KEY_DOWN);
  EXPECT_EQ(edit("t")->caret, 12u);
}

TEST_F(Caret, TheEditScrollKeepsTheCaretInsideANarrowInput) {
  click_on("narrow");
  type("abcdefghij");  // 80 px of text in a 40 px content box
  const float content_right = rect("narrow").width - TEXT_LEFT;
  EXPECT_GT(tui::control_edit_scroll(id("narrow")).x, 0);
  EXPECT_LE(local_caret_x("narrow"), content_right);
  EXPECT_GE(local_caret_x("narrow"), TEXT_LEFT);
  key(KEY_HOME);
  EXPECT_FLOAT_EQ(tui::control_edit_scroll(id("narrow")).x, 0);
  EXPECT_FLOAT_EQ(local_caret_x("narrow"), TEXT_LEFT);
  key(KEY_END);
  EXPECT_FLOAT_EQ(local_caret_x("narrow") + 1, content_right);
}

TEST_F(Caret, TheCompositionCursorPlacesTheCaretForTheInputMethod) {
  click_at_char("i", 5);
  tui_input_composition_update(doc, "xyz", 3, 2);
  EXPECT_FLOAT_EQ(local_caret_x("i"), TEXT_LEFT + 7 * CHAR);
  tui_input_composition_commit(doc, "xyz", 3);
  EXPECT_EQ(value("i"), "helloxyz world");
  EXPECT_FLOAT_EQ(local_caret_x("i"), TEXT_LEFT + 8 * CHAR);
}

TEST_F(Caret, TheCaretAndTheSelectionArePaintedInTheControl) {
  click_at_char("i", 3);
  tui_set_view_focused(doc, 1);
  auto carets = [&](std::uint32_t colour) {
    std::vector<ItemBounds> out;
    for (const ItemBounds& b : rects_in(colour)) {
      if (b.width == 1 && b.height == 20) out.push_back(b);
    }
    return out;
  };
  const std::vector<ItemBounds> shown = carets(0xFF000000u);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_FLOAT_EQ(shown[0].x, rect("i").x + TEXT_LEFT + 3 * CHAR);
  EXPECT_TRUE(rects_in(0x663390FFu).empty());
  key(KEY_END, MOD_SHIFT);
  const std::vector<ItemBounds> selected = rects_in(0x663390FFu);
  ASSERT_EQ(selected.size(), 1u);
  EXPECT_FLOAT_EQ(selected[0].width, 8 * CHAR);
  // An unfocused view keeps the caret item, drawn invisible.
  tui_set_view_focused(doc, 0);
  EXPECT_TRUE(carets(0xFF000000u).empty());
  EXPECT_EQ(carets(0).size(), 1u);
}

}  // namespace
