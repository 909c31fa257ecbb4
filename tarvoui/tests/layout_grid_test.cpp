// Grid containers laid out through the document: items from styles, named areas, order,
// self-alignment, right-to-left placement, minimum heights and intrinsic widths.
#include "layout_fixture.hpp"

namespace {

using tui_layout_test::LayoutFixture;

using GridDocument = LayoutFixture;

TEST_F(GridDocument, RectanglesOfGridDocuments) {
  // Some expected values worked out: a 20 by 10 box centred in a 100 by 50 area sits at (100 - 20)
  // / 2 = 40 and (50 - 10) / 2 = 20, and one at the end of the second row at 50 + 50 - 10 = 90. A
  // clamped start of 128 has 127 tracks before it, hence 254 and 381. From right to left the
  // content box ends at 7 + 200 = 207, so the second column's item ends at 207 - 50 = 157 and
  // starts at 147. With a minimum height of 100, the 1fr row gets what the 10 px auto row leaves,
  // 90.
  expect_rows({
      {"FrColumnsAndAutoRows",
       "#g{display:grid;grid-template-columns:1fr 2fr;width:300px}#g div{height:20px}",
       "<div id='g'><div id='a'></div><div id='b'></div><div id='c'></div></div>",
       {{"a", X, 0},
        {"a", Y, 0},
        {"a", WIDTH, 100},
        {"a", HEIGHT, 20},
        {"b", X, 100},
        {"b", Y, 0},
        {"b", WIDTH, 200},
        {"b", HEIGHT, 20},
        {"c", X, 0},
        {"c", Y, 20},
        {"c", WIDTH, 100},
        {"c", HEIGHT, 20},
        {"g", HEIGHT, 40}}},
      {"NonStretchItemsTakeTheirMaxContentWidthStretchFillsTheArea",
       "#g{display:grid;grid-template-columns:100px 100px;width:200px}#a{justify-self:start}"
       "#b{justify-self:stretch}",
       "<div id='g'><div id='a'>abc</div><div id='b'>abc</div></div>",
       {{"a", WIDTH, 30}, {"b", WIDTH, 100}}},
      {"SelfAlignmentOffsetsInsideTheArea",
       "#g{display:grid;grid-template-columns:100px;grid-template-rows:50px 50px 50px;width:100px}"
       "#g div{width:20px;height:10px}#a{justify-self:center;align-self:center}"
       "#b{justify-self:end;align-self:end}#c{justify-self:baseline;align-self:self-start}",
       "<div id='g'><div id='a'></div><div id='b'></div><div id='c'></div></div>",
       {{"a", X, 40},
        {"a", Y, 20},
        {"a", WIDTH, 20},
        {"a", HEIGHT, 10},
        {"b", X, 80},
        {"b", Y, 90},
        {"b", WIDTH, 20},
        {"b", HEIGHT, 10},
        {"c", X, 0},
        {"c", Y, 100},
        {"c", WIDTH, 20},
        {"c", HEIGHT, 10}}},
      {"AlignSelfStretchFillsTheRowWhenHeightIsAuto",
       "#g{display:grid;grid-template-columns:50px 50px;grid-template-rows:40px;width:100px}"
       "#b{align-self:start}",
       "<div id='g'><div id='a'>a</div><div id='b'>b</div></div>",
       {{"a", HEIGHT, 40}, {"b", HEIGHT, 10}}},
      // The auto item takes the first free cell: the header row.
      {"NamedAreaCoversTheBoundingCells",
       "#g{display:grid;grid-template-columns:50px 50px 50px;grid-auto-rows:20px;width:150px;"
       "grid-template-areas:\"h h h\" \"s m m\" \"s m m\"}#m{grid-area:m}#s{grid-area:s}",
       "<div id='g'><div id='m'></div><div id='s'></div><div id='x'></div></div>",
       {{"m", X, 50},
        {"m", Y, 20},
        {"m", WIDTH, 100},
        {"m", HEIGHT, 40},
        {"s", X, 0},
        {"s", Y, 20},
        {"s", WIDTH, 50},
        {"s", HEIGHT, 40},
        {"x", X, 0},
        {"x", Y, 0},
        {"x", WIDTH, 50},
        {"x", HEIGHT, 20}}},
      {"OrderPlacesAnItemFirst",
       "#g{display:grid;grid-template-columns:50px 50px;width:100px}#g div{height:10px}#c{order:-1}",
       "<div id='g'><div id='a'></div><div id='b'></div><div id='c'></div></div>",
       {{"c", X, 0},
        {"c", Y, 0},
        {"c", WIDTH, 50},
        {"c", HEIGHT, 10},
        {"a", X, 50},
        {"a", Y, 0},
        {"a", WIDTH, 50},
        {"a", HEIGHT, 10},
        {"b", X, 0},
        {"b", Y, 10},
        {"b", WIDTH, 50},
        {"b", HEIGHT, 10}}},
      // Start 500 becomes column 128 and the row lines 300..900 row 128.
      {"LineNumbersBeyondTheLimitAreClamped",
       "#g{display:grid;grid-auto-columns:2px;grid-auto-rows:3px;width:400px}"
       "#a{grid-column-start:500;grid-row-start:300;grid-row-end:900}",
       "<div id='g'><div id='a'></div></div>",
       {{"a", X, 127 * 2}, {"a", Y, 127 * 3}, {"a", WIDTH, 2}, {"a", HEIGHT, 3}}},
      {"SpanOverPxTracksAndGaps",
       "#g{display:grid;grid-template-columns:repeat(3,40px);column-gap:10px;row-gap:5px;width:200px}"
       "#g div{height:10px}#b{grid-column:span 2}",
       "<div id='g'><div id='a'></div><div id='b'></div><div id='c'></div></div>",
       {{"b", X, 50},
        {"b", Y, 0},
        {"b", WIDTH, 90},
        {"b", HEIGHT, 10},
        {"c", X, 0},
        {"c", Y, 15},
        {"c", WIDTH, 40},
        {"c", HEIGHT, 10}}},
      {"RightToLeftPlacesColumnsFromTheRight",
       "#g{display:grid;direction:rtl;grid-template-columns:50px 30px;width:200px;padding-left:7px}"
       "#g div{height:10px;justify-self:start}#a{width:20px}#b{width:10px}",
       "<div id='g'><div id='a'></div><div id='b'></div></div>",
       {{"a", X, 200 + 7 - 0 - 20}, {"b", X, 200 + 7 - 50 - 10}}},
      {"MinHeightBecomesTheRowAxis",
       "#g{display:grid;grid-template-rows:auto 1fr;min-height:100px;width:100px}#a{height:10px}",
       "<div id='g'><div id='a'></div><div id='b'>b</div></div>",
       {{"g", HEIGHT, 100}, {"b", Y, 10}, {"b", HEIGHT, 90}}},
      // The fr size is the largest max-content per factor: 20, so 20 and 40.
      {"IntrinsicWidths",
       "#g{display:inline-grid;grid-template-columns:auto 30px;column-gap:4px}#f{display:inline-grid;"
       "grid-template-columns:1fr 2fr}",
       "<div><div id='g'><div>abcde</div><div>a</div></div></div>"
       "<div><div id='f'><div>ab</div><div>ab</div></div></div>",
       {{"g", WIDTH, 50 + 4 + 30}, {"f", WIDTH, 60}}},
      // Columns: max(20, 30) and 40; the spanning 110 adds its excess to the last column.
      {"IntrinsicWidthsPlaceAutoItemsInTurnAndWrap",
       "#g{display:inline-grid;grid-template-columns:auto auto}#s{grid-column:span 2}",
       "<div><div id='g'><div>ab</div><div>abcd</div><div>abc</div><div id='s'>abcdefghijk</div></div></div>",
       {{"g", WIDTH, 110}, {"s", WIDTH, 110}}},
      // Two columns and one gap, centred in 350: 70 px each side.
      {"AutoFitCollapsesAndItemsKeepTheirCells",
       "#g{display:grid;grid-template-columns:repeat(auto-fit,100px);column-gap:10px;width:350px;"
       "justify-content:center}#g div{height:10px}",
       "<div id='g'><div id='a'></div><div id='b'></div></div>",
       {{"a", X, 70},
        {"a", Y, 0},
        {"a", WIDTH, 100},
        {"a", HEIGHT, 10},
        {"b", X, 180},
        {"b", Y, 0},
        {"b", WIDTH, 100},
        {"b", HEIGHT, 10}}},
  });
}

// The sheet vocabulary has no normal for justify-self; every keyword but stretch sizes to the
// max-content width, as normal does in the track-sizing test.
TEST_F(GridDocument, TextChildrenAreAutoItems) {
  // Text directly inside the grid has no element of its own, yet it must be wrapped as an item and
  // take part in auto-placement. It comes first in the markup and so claims the first of the two
  // 60 px columns.
  load("#g{display:grid;grid-template-columns:60px 60px;width:120px}",
       "<div id='g'>ab<div id='a'>c</div></div>");
  // An x of 60 shows that the text took a cell: were it ignored, the div would land at 0. The
  // width is the whole column, not the 10 px of its single letter, because no justify-self is set.
  expect_rect("a", 60, 0, 60, 10);
  // A text node has no id to look it up by, so it is reached as the grid's first child; the text
  // has to stay ahead of the div in the markup.
  const tui::LayoutBox* t = tui_first_child(by_id("g"))->layout_box;
  // ASSERT ends the test here if the text got no box, before the pointer is read below.
  ASSERT_NE(t, nullptr);
  // The box is as wide as the column, not the 20 px its two letters need, so bare text stretches
  // like the div beside it.
  EXPECT_FLOAT_EQ(t->width, 60);
  // The row has no set height, so one 10 px line of text decides it.
  EXPECT_FLOAT_EQ(t->height, 10);
}

}  // namespace
