// Check boxes, radios, labels and the select with its pop-up, through the input entry points.
#include "forms/forms.hpp"
#include "input_fixture.hpp"

namespace {

using namespace tui_input_test;

using Forms = InputFixture;

TEST_F(Forms, RadiosToggleOnceAndUncheckTheirGroupAnywhere) {
  load(R"(<div><div><input id="a" type="radio" name="g" checked></div></div>)"
       R"(<input id="b" type="radio" name="g"><input id="c" type="radio" name="other" checked>)"
       R"(<input id="x" type="checkbox">)");
  listen("a", {"input", "change"});
  listen("b", {"input", "change"});
  click_on("a");  // already checked: nothing
  EXPECT_EQ(log.joined(), "");
  click_on("b");
  EXPECT_EQ(log.joined(), "input@b change@b");
  EXPECT_EQ(tui_is_checked(id("a")), 0);
  EXPECT_EQ(tui_is_checked(id("b")), 1);
  EXPECT_EQ(tui_is_checked(id("c")), 1);
  log.entries.clear();
  tui_set_checked(id("a"), 1);  // no events
  EXPECT_EQ(log.joined(), "");
  EXPECT_EQ(tui_is_checked(id("b")), 0);
  click_on("x");
  key(KEY_SPACE);
  key(KEY_SPACE);
  EXPECT_EQ(tui_is_checked(id("x")), 1);
}

// Radio groups across a long list: every row's radio in one group, deep and long.
TEST_F(Forms, ThreeHundredRowsOfRadios) {
  std::string html = "<div style=\"height:10px;overflow:auto\">";
  for (int i = 0; i < 300; ++i) {
    std::string row = "<input id=\"r" + std::to_string(i) + "\" type=\"radio\" name=\"row\"" + (i % 2 ? "" : " checked") + ">";
    for (int depth = 0; depth < i % 7; ++depth) row = "<div>" + row + "</div>";
    html += "<div>" + row + "</div>";
  }
  load(html + "</div>");
  tui_set_checked(id("r299"), 0);
  tui_node* last = id("r299");
  tui_set_checked(last, 1);
  int checked = 0;
  for (int i = 0; i < 300; ++i) checked += tui_is_checked(id("r" + std::to_string(i)));
  EXPECT_EQ(checked, 1);
  EXPECT_EQ(tui_is_checked(last), 1);
}

// The label's search for its control is as unbounded as the radio walk: 300 wide, nested
// siblings come before the check box.
TEST_F(Forms, ALabelFindsItsControlAfterManyElements) {
  std::string html = "<label id=\"l\">";
  for (int i = 0; i < 300; ++i) html += "<span><b></b><i></i></span>";
  load(html + "<input id=\"c\" type=\"checkbox\"></label>", "label{display:block}");
  EXPECT_EQ(tui::label_control(id("l")), id("c"));
  const tui_rect r = rect("l");
  click(r.x + 1, r.y + 1);
  EXPECT_EQ(tui_is_checked(id("c")), 1);
}

TEST_F(Forms, LabelsFocusOrToggleTheirControlOnce) {
  load(R"(<label id="l1" for="t">name</label><input id="t">)"
       R"(<label id="l2">tick <input id="c" type="checkbox"></label>)"
       R"(<label id="l3">off <input id="d" type="checkbox" disabled></label>)",
       "label{display:block}");
  click_on("l1");
  EXPECT_EQ(focused_id(), "t");
  listen("c", {"change"});
  const tui_rect l2 = rect("l2");
  click(l2.x + 2, l2.y + 2);  // on the label's text
  EXPECT_EQ(tui_is_checked(id("c")), 1);
  EXPECT_EQ(focused_id(), "c");
  click_on("c");  // on the box itself: its own click only
  EXPECT_EQ(tui_is_checked(id("c")), 0);
  EXPECT_EQ(log.joined(), "change@c change@c");
  const tui_rect l3 = rect("l3");
  click(l3.x + 2, l3.y + 2);
  EXPECT_EQ(tui_is_checked(id("d")), 0);
}

TEST_F(Forms, KeyboardSelectionSkipsDisabledOptionsAndStopsAtTheEnds) {
  load(R"(<select id="s"><option>a</option><option disabled>b</option><option disabled>c</option>)"
       R"(<option>d</option></select>)");
  listen("s", {"change"});
  click_on("s");
  key(KEY_ESCAPE);  // close the pop-up the press opened
  ASSERT_EQ(doc->popup, nullptr);
  struct Step {
    std::int32_t key;
    std::int32_t index;
    std::size_t changes;
  } steps[] = {{KEY_UP, 0, 0}, {KEY_DOWN, 3, 1}, {KEY_DOWN, 3, 1}, {KEY_UP, 0, 2}};
  for (const Step& s : steps) {
    EXPECT_EQ(key(s.key), 1);
    EXPECT_EQ(tui_selected_index(id("s")), s.index);
    EXPECT_EQ(log.entries.size(), s.changes);
  }
  EXPECT_EQ(tui_set_selected_index(id("s"), 5), TUI_BAD_ARGUMENT);
}

TEST_F(Forms, ThePopUpChoosesByKeyboardAndByClick) {
  load(R"(<select id="s"><option>a</option><option disabled>b</option><option>c</option></select>)");
  listen("s", {"input", "change"});
  click_on("s");
  ASSERT_NE(doc->popup, nullptr);
  EXPECT_EQ(doc->popup_select, id("s"));
  key(KEY_DOWN);
  key(KEY_DOWN);
  key(KEY_ENTER);
  EXPECT_EQ(doc->popup, nullptr);
  EXPECT_EQ(tui_selected_index(id("s")), 2);
  EXPECT_EQ(log.joined(), "input@s change@s");
  // Alt+Down opens; a click on a disabled row chooses nothing; a click on a row chooses it.
  EXPECT_EQ(key(KEY_DOWN, MOD_ALT), 1);
  ASSERT_NE(doc->popup, nullptr);
  tui_node* disabled_row = doc->popup->first_child->next_sibling;
  const tui_rect dr = tui_element_rect(disabled_row);
  click(dr.x + 2, dr.y + 2);
  EXPECT_EQ(tui_selected_index(id("s")), 2);
  tui_node* first_row = doc->popup ? doc->popup->first_child : nullptr;
  ASSERT_NE(first_row, nullptr);
  const tui_rect fr = tui_element_rect(first_row);
  click(fr.x + 2, fr.y + 2);
  EXPECT_EQ(doc->popup, nullptr);
  EXPECT_EQ(tui_selected_index(id("s")), 0);
  // Deactivating the window closes an open pop-up and removes it from the body.
  key(KEY_SPACE);
  ASSERT_NE(doc->popup, nullptr);
  tui_set_window_active(doc, 0);
  EXPECT_EQ(doc->popup, nullptr);
  EXPECT_EQ(tui_query_selector(doc, ".ui-select-popup", 16), nullptr);
}

std::string options(int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += "<option>o" + std::to_string(i) + "</option>";
  return out;
}

float style_number(tui_node* popup, const char* name) {
  size_t n = 0;
  const std::string style = tui_get_attribute(popup, "style", 5, &n);
  const std::string key = std::string(name) + ":";
  const std::size_t at = style.find(key);
  return at == std::string::npos ? -1 : std::stof(style.substr(at + key.size()));
}

TEST_F(Forms, ThePopUpGoesBelowAboveOrToTheLargerSideWithWholeRows) {
  // Rows are 20 px (16 px font, 20 px lines, no padding); the pop-up has a 1 px border; the
  // select is 26 px tall with its own border and padding; the viewport 300 px.
  const char* css = "#s{position:absolute;left:10px;width:80px;height:20px}"
                    ".ui-select-option{padding:0}.ui-select-popup{overflow:auto;padding:0}";
  const struct {
    float top;
    int count;
    const char* where;
    float popup_top, max_height;  // popup_top relative to the select's top
  } cases[] = {
      {10, 3, "below", 26, -1},
      {250, 3, "above", -62, -1},
      // Select at 110..136: 110 above, 164 below; twenty rows need 402 px.
      {110, 20, "larger side below", 26, 8 * 20 + 2},
      {170, 20, "larger side above", -(8 * 20 + 2), 8 * 20 + 2},
  };
  for (const auto& c : cases) {
    load("<select id=\"s\">" + options(c.count) + "</select>",
         std::string(css) + "#s{top:" + std::to_string(static_cast<int>(c.top)) + "px}");
    click_on("s");
    ASSERT_NE(doc->popup, nullptr) << c.where;
    ASSERT_FLOAT_EQ(rect("s").height, 26) << c.where;
    EXPECT_FLOAT_EQ(style_number(doc->popup, "top"), c.top + c.popup_top) << c.where;
    EXPECT_FLOAT_EQ(style_number(doc->popup, "left"), 10) << c.where;
    EXPECT_FLOAT_EQ(style_number(doc->popup, "max-height"), c.max_height) << c.where;
    EXPECT_FLOAT_EQ(tui_element_rect(doc->popup).height, c.max_height < 0 ? c.count * 20 + 2 : c.max_height) << c.where;
    key(KEY_ESCAPE);
  }
}

TEST_F(Forms, APopUpWheelScrollsByWholeRows) {
  load("<select id=\"s\">" + options(40) + "</select>",
       "#s{position:absolute;left:0;top:0;width:80px;height:20px}.ui-select-option{padding:0;height:30px}"
       ".ui-select-popup{overflow:auto;padding:0}");
  click_on("s");
  ASSERT_NE(doc->popup, nullptr);
  const tui_rect p = tui_element_rect(doc->popup);
  tui_input_wheel(doc, p.x + 5, p.y + 40, -1, 0);
  EXPECT_FLOAT_EQ(doc->popup->scroll_y, 90);  // three rows of 30 px: floor(100 / 30) rows
  tui_input_wheel(doc, p.x + 5, p.y + 40, 1, 0);
  EXPECT_FLOAT_EQ(doc->popup->scroll_y, 0);
}

TEST_F(Forms, ScrollingElsewhereClosesThePopUp) {
  load(R"(<div id="pane" style="height:50px;overflow:auto"><div style="height:500px"></div></div>)"
       R"(<select id="s"><option>a</option></select>)");
  click_on("s");
  ASSERT_NE(doc->popup, nullptr);
  const tui_rect pane = rect("pane");
  tui_input_wheel(doc, pane.x + 5, pane.y + 5, -1, 0);
  EXPECT_EQ(doc->popup, nullptr);
  EXPECT_EQ(tui_query_selector(doc, ".ui-select-popup", 16), nullptr);
}

}  // namespace
