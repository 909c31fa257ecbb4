// The document text selection: drags, Shift presses, the copied text with its line, tab and
// space joins, user-select, and the order of nodes at any depth.
#include "selection/selection.hpp"
#include "input_fixture.hpp"

namespace {

using namespace tui_input_test;

constexpr float CHAR = 8;  // the fallback measurer at 16 px

struct Selection : InputFixture {
  // The point before character `index` of the first line of an element's text.
  std::pair<float, float> at(std::string_view element, int index) {
    const tui_rect r = rect(element);
    return {r.x + index * CHAR + 1, r.y + 10};
  }
  void drag(std::string_view from, int from_index, std::string_view to, int to_index) {
    const auto [x0, y0] = at(from, from_index);
    const auto [x1, y1] = at(to, to_index);
    press(x0, y0);
    tui_input_pointer_move(doc, (x0 + x1) / 2, (y0 + y1) / 2, 0);
    tui_input_pointer_move(doc, x1, y1, 0);
    release(x1, y1);
  }
  std::string copied() {
    headless_clipboard().clear();
    tui_input_edit_command(doc, 3);
    return headless_clipboard();
  }
};

TEST_F(Selection, CopiedTextJoinsThePiecesAsTheLayoutSeparatesThem) {
  const char* css = "p{margin:0}td{padding:0}table{border-spacing:0}#w{width:60px}";
  const struct {
    const char* html;
    const char* from;
    int from_index;
    const char* to;
    int to_index;
    const char* text;
  } cases[] = {
      {"<p id=a>hello world</p><p id=b>second para</p>", "a", 3, "b", 3, "lo world\nsec"},
      {"<p id=b>second para</p><p id=a>hello world</p>", "a", 3, "b", 3, "ond para\nhel"},  // backwards
      {"<table><tr><td id=c1>one</td><td id=c2>two</td></tr></table>", "c1", 0, "c2", 3, "one\ttwo"},
      {"<p id=w>aaaa bbbb</p><p id=e>x</p>", "w", 0, "e", 0, "aaaa bbbb"},
      {"<pre id=pre>aaaa\nbbbb</pre><p id=e>x</p>", "pre", 1, "e", 1, "aaa\nbbbb\nx"},
      {"<p id=a>one<br>two</p><p id=e>x</p>", "a", 0, "e", 0, "one\ntwo"},
      {"<p id=a>keep</p><p id=n style=user-select:none>skip</p><p id=e>tail</p>", "a", 0, "e", 2, "keep\nta"},
  };
  for (const auto& c : cases) {
    load(c.html, css);
    drag(c.from, c.from_index, c.to, c.to_index);
    EXPECT_EQ(copied(), c.text) << c.html;
  }
}

TEST_F(Selection, UnselectableTextIsNeitherHitNorStartsASelection) {
  load("<p id=n style=user-select:none>skip</p><p id=a>text</p>", "p{margin:0}");
  drag("n", 0, "a", 2);
  EXPECT_EQ(copied(), "");
  EXPECT_TRUE(tui::selection_is_empty(doc));
}

TEST_F(Selection, AShiftPressStartsOrExtendsTheSelection) {
  load("<p id=a>abcdef</p><p id=b>ghij</p><div id=n style=user-select:none>none</div>", "p{margin:0}");
  const auto [x, y] = at("a", 2);
  click(x, y, 0, MOD_SHIFT);  // no selection yet: one starts at the point
  const auto [x2, y2] = at("b", 1);
  click(x2, y2, 0, MOD_SHIFT);
  EXPECT_EQ(copied(), "cdef\ng");
  // Ctrl+C copies it too; a press with Shift away from text clears it.
  headless_clipboard().clear();
  EXPECT_EQ(key(KEY_C, MOD_CTRL), 1);
  EXPECT_EQ(headless_clipboard(), "cdef\ng");
  const auto [nx, ny] = at("n", 1);
  click(nx, ny, 0, MOD_SHIFT);
  EXPECT_TRUE(tui::selection_is_empty(doc));
}

TEST_F(Selection, ASecondaryClickInTheSelectionOffersCopy) {
  load("<p id=a>abcdef</p>", "p{margin:0}");
  drag("a", 0, "a", 4);
  const auto [x, y] = at("a", 2);
  click(x, y, 2);
  float mx = 0, my = 0;
  std::uint8_t flags[8];
  ASSERT_EQ(tui_take_context_menu_request(doc, &mx, &my, flags), 1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(flags), 8), std::string("\0\0\0\1\0\0\0\0", 8));
}

// A hundred nested blocks, each with its own line of text: the selection's order, and so the
// copied text, holds at every depth.
TEST_F(Selection, OrderAndCopyHoldInDeepTrees) {
  tui_host_set_viewport(host, 400, 2200);
  std::string html;
  for (int i = 0; i < 100; ++i) html += "<div id=d" + std::to_string(i) + ">t" + std::to_string(i);
  for (int i = 0; i < 100; ++i) html += "</div>";
  load(html);
  tui_node* shallow = id("d0")->first_child;
  tui_node* deep = id("d99")->first_child;
  tui_node* deeper_sibling = id("d98")->first_child;
  EXPECT_EQ(tui::document_order(shallow, deep), -1);
  EXPECT_EQ(tui::document_order(deep, shallow), 1);
  EXPECT_EQ(tui::document_order(deeper_sibling, deep), -1);
  EXPECT_EQ(tui::document_order(id("d99"), deep), -1);
  EXPECT_EQ(tui::document_order(deep, id("d70")), 1);
  EXPECT_EQ(tui::document_order(deep, deep), 0);
  drag("d99", 3, "d0", 1);  // upwards
  std::string expected = "0";
  for (int i = 1; i < 100; ++i) expected += "\nt" + std::to_string(i);
  EXPECT_EQ(copied(), expected);
  std::uint32_t start = 0, end = 0;
  EXPECT_EQ(tui::text_selection_range(doc, id("d50")->first_child, &start, &end), 1);
  EXPECT_EQ(end, 3u);
}

TEST_F(Selection, SelectedBytesArePaintedBehindTheirRuns) {
  load("<p id=a>abcdef</p>", "p{margin:0}");
  EXPECT_TRUE(rects_in(0x663390FFu).empty());
  drag("a", 1, "a", 4);
  const std::vector<ItemBounds> marks = rects_in(0x663390FFu);
  ASSERT_EQ(marks.size(), 1u);
  const tui_rect r = rect("a");
  EXPECT_FLOAT_EQ(marks[0].x, r.x + 1 * CHAR);
  EXPECT_FLOAT_EQ(marks[0].width, 3 * CHAR);
  EXPECT_FLOAT_EQ(marks[0].height, 20);
}

}  // namespace
