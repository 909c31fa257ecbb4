// Checked and selected state through the C interface: check boxes, radio groups at any depth,
// and the selected index of a select.
#include <gtest/gtest.h>

#include <string>

#include "tarvoui/tarvoui.h"

namespace {

// Each test gets a fixture and host of its own, so no checked or selected state carries over. A
// test loads its page first and then looks elements up by id.
class ControlState : public ::testing::Test {
 protected:
  void SetUp() override { host_ = tui_host_create(); }
  void TearDown() override { tui_host_destroy(host_); }
  void load(const std::string& html) { ASSERT_EQ(tui_load_html(host_, html.data(), html.size()), TUI_OK); }
  tui_node* id(const char* name) {
    return tui_get_element_by_id(tui_host_document(host_), name, std::char_traits<char>::length(name));
  }
  tui_host* host_ = nullptr;
};

TEST_F(ControlState, CheckBoxesAndOptionsCarryTheMarkOtherElementsNever) {
  load(R"(<input id="c" type="checkbox" checked><div id="d"></div><input id="t" type="text">)");
  EXPECT_EQ(tui_is_checked(id("c")), 1);
  tui_set_checked(id("c"), 0);
  EXPECT_EQ(tui_is_checked(id("c")), 0);
  for (const char* other : {"d", "t"}) {
    // Setting the mark on an element that cannot carry it is silently ignored, so it still reads
    // as 0.
    tui_set_checked(id(other), 1);
    EXPECT_EQ(tui_is_checked(id(other)), 0) << other;
  }
  EXPECT_EQ(tui_is_checked(nullptr), 0);
  // Nothing to compare: the call only has to return without crashing.
  tui_set_checked(nullptr, 1);
}

TEST_F(ControlState, CheckingARadioUnchecksItsGroupOnly) {
  std::string deep;
  // The radio sits 120 levels down while "a" is outside those elements, so the group has to be
  // found across the whole document, not just among siblings.
  for (int i = 0; i < 120; ++i) deep += "<div>";
  deep += R"(<input id="far" type="radio" name="g" checked>)";
  for (int i = 0; i < 120; ++i) deep += "</div>";
  load(deep + R"(<input id="a" type="radio" name="g"><input id="other" type="radio" name="h" checked>)");
  tui_set_checked(id("a"), 1);
  EXPECT_EQ(tui_is_checked(id("a")), 1);
  EXPECT_EQ(tui_is_checked(id("far")), 0);
  EXPECT_EQ(tui_is_checked(id("other")), 1);
}

TEST_F(ControlState, SelectedIndexCountsOptionsOnly) {
  // The white space between the options must not be counted, so B has index 1.
  load(R"(<select id="s"> <option value="a">A</option> <option value="b">B</option></select>)"
       R"(<select id="empty"></select><div id="d"></div>)");
  EXPECT_EQ(tui_selected_index(id("s")), 0);  // nothing marked: the first
  EXPECT_EQ(tui_set_selected_index(id("s"), 1), TUI_OK);
  EXPECT_EQ(tui_selected_index(id("s")), 1);
  size_t length = 0;
  const char* value = tui_get_value(id("s"), &length);
  EXPECT_EQ(std::string(value, length), "b");
  // With two options, index 2 is the first one out of range. Refused calls must leave the
  // selection at 1.
  EXPECT_EQ(tui_set_selected_index(id("s"), 2), TUI_BAD_ARGUMENT);
  EXPECT_EQ(tui_set_selected_index(id("s"), -1), TUI_BAD_ARGUMENT);
  EXPECT_EQ(tui_selected_index(id("s")), 1);
  // -1 stands both for a select without options and for an element that is no select.
  EXPECT_EQ(tui_selected_index(id("empty")), -1);
  EXPECT_EQ(tui_selected_index(id("d")), -1);
  EXPECT_EQ(tui_set_selected_index(id("d"), 0), TUI_BAD_ARGUMENT);
}

}  // namespace
