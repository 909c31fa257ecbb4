// Tables laid out through the layout pass with the box font (1 em per character, 10 px).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "layout/table.hpp"
#include "layout_fixture.hpp"

namespace {

using tui_layout_test::LayoutFixture;
using TableLayout = LayoutFixture;

// Without spacing and padding a cell's size comes from its content alone: "ab" is 20 px wide and
// one line is 10 px high.
constexpr const char* RESET = "table{border-spacing:0}td{padding:0;vertical-align:top}";

// Each entry gives a name, the style sheet, the markup and the expected rectangle fields by id. In
// the row span case the 50 px cell needs 40 more than the first row's 10, and the second row takes
// all of it. In the alignment case 10 px of content in a 40 px row leaves 30, so the middle cell
// moves down by 15 and the bottom one by 30.
TEST_F(TableLayout, RectanglesOfTables) {
  // Three of the sums need tracing. With col elements, 50 px and twice 20% of 300 use 170; the
  // other 130 go half to each percentage column, 60 + 65 = 125, so c starts at 50 + 125 = 175. The
  // caption takes 4 + 10 + 4 = 18 px between the table's border and padding and its rows. With a
  // definite height of 50, two rows of 10 px leave 30, which adds 15 to each.
  expect_rows({
      {"AutoColumnsShrinkToTheirContent",
       RESET,
       "<table id=t><tbody><tr><td id=a>ab</td><td id=b>abcd</td></tr></tbody></table>",
       {{"t", WIDTH, 60}, {"a", WIDTH, 20}, {"b", X, 20}, {"b", WIDTH, 40}, {"t", HEIGHT, 10}}},
      {"SpacingSurroundsColumnsAndRows",
       "table{border-spacing:4px 6px}td{padding:0;vertical-align:top}",
       "<table id=t><tr id=r><td id=a>ab</td></tr><tr><td id=b>a</td></tr></table>",
       {{"t", WIDTH, 28},
        {"t", HEIGHT, 6 + 10 + 6 + 10 + 6},
        {"a", X, 4},
        {"a", Y, 6},
        {"b", Y, 22},
        {"r", X, 4},
        {"r", WIDTH, 20}}},
      {"RowSpanningCellTallerThanItsRowsGrowsTheLastOne",
       RESET,
       "<table><tr id=r1><td id=a rowspan=2 style='height:50px'>a</td><td>b</td></tr>"
       "<tr id=r2><td id=c>c</td></tr></table>",
       {{"r1", HEIGHT, 10}, {"r2", HEIGHT, 40}, {"a", HEIGHT, 50}, {"c", HEIGHT, 40}}},
      {"VerticalAlignMovesContentByTheExtraHeight",
       "table{border-spacing:0}td{padding:0}",
       "<table><tr><td style='height:40px;vertical-align:top'>x</td>"
       "<td style='vertical-align:middle'><div id=m>m</div></td>"
       "<td style='vertical-align:bottom'><div id=b>b</div></td>"
       "<td style='vertical-align:top'><div id=t>t</div></td></tr></table>",
       {{"m", Y, 15}, {"b", Y, 30}, {"t", Y, 0}}},
      {"FixedLayoutTakesFirstRowWidthsAndSharesTheRest",
       "table{border-spacing:0;table-layout:fixed;width:300px}td{padding:0}",
       "<table><tr><td id=a style='width:100px'></td><td style='width:100px'></td><td id=c></td><td id=d></td></tr>"
       "<tr><td style='width:250px'>x</td></tr></table>",
       {{"a", WIDTH, 100}, {"c", WIDTH, 50}, {"d", X, 250}}},
      // No auto column: the rest goes to the percentage columns in proportion.
      {"ColElementsGiveColumnWidths",
       RESET,
       "<table style='width:300px'><colgroup><col style='width:50px'><col span=2 style='width:20%'></colgroup>"
       "<tr><td id=a></td><td id=b></td><td id=c></td></tr></table>",
       {{"a", WIDTH, 50}, {"b", WIDTH, 125}, {"c", X, 175}}},
      {"CaptionSitsAboveTheRows",
       "table{border-spacing:0;border:2px solid black;padding:3px}td{padding:0}caption{margin:4px 0}",
       "<table id=t><caption id=cap>abc</caption><tr><td id=a>abcdef</td></tr></table>",
       {{"cap", Y, 2 + 3 + 4}, {"cap", X, 5}, {"a", Y, 5 + 18}, {"t", HEIGHT, 10 + 18 + 10}}},
      {"RightToLeftTablePutsTheFirstColumnOnTheRight",
       RESET,
       "<table dir=rtl style='direction:rtl'><tr><td id=a>ab</td><td id=b>abcd</td></tr></table>",
       {{"a", X, 40}, {"b", X, 0}}},
      {"DefiniteHeightGrowsEveryRow",
       RESET,
       "<table style='height:50px;box-sizing:content-box'><tr id=r1><td>a</td></tr><tr id=r2><td>b</td></tr></table>",
       {{"r1", HEIGHT, 25}, {"r2", Y, 25}}},
      {"EmptyTableIsItsCaptionOnly",
       RESET,
       "<table id=t><caption style='height:12px'></caption></table><table id=e></table>",
       {{"t", HEIGHT, 12}, {"e", HEIGHT, 0}}},
  });
}

// In the two by two grid each cell draws its right and bottom lines, and the outer cells also draw
// the table's edge. An inner line thus belongs to one cell only and is not counted twice in the
// widths.
TEST_F(TableLayout, CollapsedBordersUseTheOuterWidthOnTheEdgesAndCellWidthInside) {
  load("table{border-collapse:collapse;border:3px solid rgb(255,0,0)}td{padding:0;border:1px solid rgb(0,0,255)}",
       "<table id=t><tr><td id=a>a</td><td id=b>b</td></tr><tr><td id=c>c</td><td id=d>d</td></tr></table>");
  const tui::LayoutBox* a = box("a");
  ASSERT_NE(a, nullptr);
  // Border indices run top, right, bottom, left. Cell a is in the top left corner, so 0 and 3 lie
  // on the table's edge and take its 3 px, while 1 and 2 are inner lines of 1 px.
  EXPECT_FLOAT_EQ(a->border[0], 3);
  EXPECT_FLOAT_EQ(a->border[3], 3);
  EXPECT_FLOAT_EQ(a->border[1], 1);
  EXPECT_FLOAT_EQ(a->border[2], 1);
  EXPECT_EQ(a->collapsed_borders, 1);
  // Colours are packed as alpha, red, green, blue: the outer edge has the table's red and the
  // inner line the cells' blue.
  EXPECT_EQ(a->collapsed_border_color[0], 0xFFFF0000u);
  EXPECT_EQ(a->collapsed_border_color[1], 0xFF0000FFu);
  const tui::LayoutBox* b = box("b");
  EXPECT_FLOAT_EQ(b->border[3], 0);  // the cell to the left draws the line
  EXPECT_FLOAT_EQ(b->border[1], 3);
  const tui::LayoutBox* d = box("d");
  // The line above d is already drawn by b as its bottom border.
  EXPECT_FLOAT_EQ(d->border[0], 0);
  EXPECT_FLOAT_EQ(d->border[2], 3);
  // The cells carry the outer border, so the table box itself has none and its width is just the
  // sum of its cells.
  EXPECT_FLOAT_EQ(box("t")->border[0], 0);
  EXPECT_FLOAT_EQ(rect("a").width, 3 + 10 + 1);
  EXPECT_FLOAT_EQ(rect("t").width, 3 + 10 + 1 + 10 + 3);
}

// The table's 5 px has style none and counts as 0, so the cell's 1 px solid border wins on the
// outer edge.
TEST_F(TableLayout, CollapsedBorderOfNoneStyleLosesToAThinnerOne) {
  load("table{border-collapse:collapse;border:5px none red}td{padding:0;border:1px solid blue}",
       "<table><tr><td id=a>a</td></tr></table>");
  EXPECT_FLOAT_EQ(box("a")->border[0], 1);
}

// The table in the 20 px wide block cannot shrink below its longest word plus a 5 px gap on both
// sides. In the second table the 200 px caption is wider than the column with its gaps, 10 + 10,
// and sets the width.
TEST_F(TableLayout, IntrinsicWidthsIncludeSpacingAndCaption) {
  load("table{border-spacing:5px}td{padding:0}caption{width:200px}",
       "<div style='width:20px'><table id=t><tr><td>abc def</td></tr></table></div>"
       "<div style='display:inline-block'><table id=u><caption>x</caption><tr><td>a</td></tr></table></div>");
  EXPECT_FLOAT_EQ(rect("t").width, 30 + 10);  // min-content: the widest word
  EXPECT_FLOAT_EQ(rect("u").width, 200);
}

}  // namespace

namespace {

// Hostile spans and shapes lay out without faults and keep every cell inside the table's extent.
TEST_F(TableLayout, HostileSpansAndShapesStayInsideTheTable) {
  std::string many;
  // Seventy cells of two columns ask for 140 columns, past the limit of 64, so some cells in this
  // row find no slot.
  for (int i = 0; i < 70; ++i) many += "<td colspan=2>x</td>";
  const std::string docs[] = {
      "<table id=t><tr><td colspan=99999999999 rowspan=-4>a</td><td rowspan=0>b</td></tr><tr><td colspan=abc>c</td></tr></table>",
      "<table id=t><tr>" + many + "</tr><tr><td rowspan=9>d</td></tr></table>",
      "<table id=t><tbody></tbody><tr></tr><caption>c</caption><caption>d</caption></table>",
      "<table id=t><tr><td><table><tr><td rowspan=3 colspan=3>n</td></tr></table></td></tr></table>",
      "<div id=t style='display:table;border-collapse:collapse;border:2px solid red'><div style='display:table-row'>"
      "<span style='display:table-cell;border:5px solid blue'>a</span><p>b</p></div><div>loose</div></div>",
      "<table id=t style='table-layout:fixed;width:10px'><tr><td style='width:500px'>a</td><td style='width:50%'>b</td></tr></table>",
  };
  for (const std::string& html : docs) {
    load("td{padding:1px}", html);
    const tui_rect t = rect("t");
    // A table narrower than its columns keeps its width; its content extent covers them.
    const tui::LayoutBox* tb = box("t");
    // In the fixed layout document the table is 10 px wide but its first cell wants 500. Checking
    // against the border box alone would fail there, so the larger of the two widths is the bound.
    const float extent = std::fmax(t.width, tb->content_width + tui::box_h(tb));
    // A std::function captured by reference lets the lambda call itself for the children.
    std::function<void(tui_node*)> walk = [&](tui_node* n) {
      for (tui_node* c = n->first_child; c; c = c->next_sibling) {
        // Text nodes and elements without a layout box are skipped together with what is below
        // them.
        if (c->kind != tui::NODE_ELEMENT || !c->layout_box) continue;
        const tui_rect r = tui::node_viewport_rect(c);
        EXPECT_TRUE(std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height)) << html;
        // Only cells are held to the table's extent, including those of a nested table; other
        // elements just need finite numbers.
        if (c->computed_style && c->computed_style->layout.display == tui::DISPLAY_TABLE_CELL) {
          // The 0.01 px on each side absorbs float rounding in the summed positions.
          EXPECT_GE(r.x + 0.01f, t.x) << html;
          EXPECT_LE(r.x + r.width, t.x + extent + 0.01f) << html;
        }
        walk(c);
      }
    };
    walk(by_id("t"));
  }
}

}  // namespace
