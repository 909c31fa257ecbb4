// Grid containers laid out through the document: items from styles, named areas, order,
// self-alignment, right-to-left placement, minimum heights and intrinsic widths.
#include "layout_fixture.hpp"

namespace {

using tui_layout_test::LayoutFixture;

using GridDocument = LayoutFixture;

TEST_F(GridDocument, FrColumnsAndAutoRows) {
  load("#g{display:grid;grid-template-columns:1fr 2fr;width:300px}#g div{height:20px}",
       "<div id='g'><div id='a'></div><div id='b'></div><div id='c'></div></div>");
  expect_rect("a", 0, 0, 100, 20);
  expect_rect("b", 100, 0, 200, 20);
  expect_rect("c", 0, 20, 100, 20);
  EXPECT_FLOAT_EQ(rect("g").height, 40);
}

// The sheet vocabulary has no normal for justify-self; every keyword but stretch sizes to the
// max-content width, as normal does in the track-sizing test.
TEST_F(GridDocument, NonStretchItemsTakeTheirMaxContentWidthStretchFillsTheArea) {
  load("#g{display:grid;grid-template-columns:100px 100px;width:200px}#a{justify-self:start}"
       "#b{justify-self:stretch}",
       "<div id='g'><div id='a'>abc</div><div id='b'>abc</div></div>");
  EXPECT_FLOAT_EQ(rect("a").width, 30);
  EXPECT_FLOAT_EQ(rect("b").width, 100);
}

TEST_F(GridDocument, SelfAlignmentOffsetsInsideTheArea) {
  load("#g{display:grid;grid-template-columns:100px;grid-template-rows:50px 50px 50px;width:100px}"
       "#g div{width:20px;height:10px}#a{justify-self:center;align-self:center}"
       "#b{justify-self:end;align-self:end}#c{justify-self:baseline;align-self:self-start}",
       "<div id='g'><div id='a'></div><div id='b'></div><div id='c'></div></div>");
  expect_rect("a", 40, 20, 20, 10);
  expect_rect("b", 80, 90, 20, 10);
  expect_rect("c", 0, 100, 20, 10);
}

TEST_F(GridDocument, AlignSelfStretchFillsTheRowWhenHeightIsAuto) {
  load("#g{display:grid;grid-template-columns:50px 50px;grid-template-rows:40px;width:100px}"
       "#b{align-self:start}",
       "<div id='g'><div id='a'>a</div><div id='b'>b</div></div>");
  EXPECT_FLOAT_EQ(rect("a").height, 40);
  EXPECT_FLOAT_EQ(rect("b").height, 10);
}

TEST_F(GridDocument, NamedAreaCoversTheBoundingCells) {
  load("#g{display:grid;grid-template-columns:50px 50px 50px;grid-auto-rows:20px;width:150px;"
       "grid-template-areas:\"h h h\" \"s m m\" \"s m m\"}#m{grid-area:m}#s{grid-area:s}",
       "<div id='g'><div id='m'></div><div id='s'></div><div id='x'></div></div>");
  expect_rect("m", 50, 20, 100, 40);
  expect_rect("s", 0, 20, 50, 40);
  // The auto item takes the first free cell: the header row.
  expect_rect("x", 0, 0, 50, 20);
}

TEST_F(GridDocument, OrderPlacesAnItemFirst) {
  load("#g{display:grid;grid-template-columns:50px 50px;width:100px}#g div{height:10px}#c{order:-1}",
       "<div id='g'><div id='a'></div><div id='b'></div><div id='c'></div></div>");
  expect_rect("c", 0, 0, 50, 10);
  expect_rect("a", 50, 0, 50, 10);
  expect_rect("b", 0, 10, 50, 10);
}

TEST_F(GridDocument, LineNumbersBeyondTheLimitAreClamped) {
  load("#g{display:grid;grid-auto-columns:2px;grid-auto-rows:3px;width:400px}"
       "#a{grid-column-start:500;grid-row-start:300;grid-row-end:900}",
       "<div id='g'><div id='a'></div></div>");
  // Start 500 becomes column 128 and the row lines 300..900 row 128.
  expect_rect("a", 127 * 2, 127 * 3, 2, 3);
}

TEST_F(GridDocument, SpanOverPxTracksAndGaps) {
  load("#g{display:grid;grid-template-columns:repeat(3,40px);column-gap:10px;row-gap:5px;width:200px}"
       "#g div{height:10px}#b{grid-column:span 2}",
       "<div id='g'><div id='a'></div><div id='b'></div><div id='c'></div></div>");
  expect_rect("b", 50, 0, 90, 10);
  expect_rect("c", 0, 15, 40, 10);
}

TEST_F(GridDocument, RightToLeftPlacesColumnsFromTheRight) {
  load("#g{display:grid;direction:rtl;grid-template-columns:50px 30px;width:200px;padding-left:7px}"
       "#g div{height:10px;justify-self:start}#a{width:20px}#b{width:10px}",
       "<div id='g'><div id='a'></div><div id='b'></div></div>");
  EXPECT_FLOAT_EQ(rect("a").x, 200 + 7 - 0 - 20);
  EXPECT_FLOAT_EQ(rect("b").x, 200 + 7 - 50 - 10);
}

TEST_F(GridDocument, MinHeightBecomesTheRowAxis) {
  load("#g{display:grid;grid-template-rows:auto 1fr;min-height:100px;width:100px}#a{height:10px}",
       "<div id='g'><div id='a'></div><div id='b'>b</div></div>");
  EXPECT_FLOAT_EQ(rect("g").height, 100);
  EXPECT_FLOAT_EQ(rect("b").y, 10);
  EXPECT_FLOAT_EQ(rect("b").height, 90);
}

TEST_F(GridDocument, TextChildrenAreAutoItems) {
  load("#g{display:grid;grid-template-columns:60px 60px;width:120px}",
       "<div id='g'>ab<div id='a'>c</div></div>");
  expect_rect("a", 60, 0, 60, 10);
  const tui::LayoutBox* t = tui_first_child(by_id("g"))->layout_box;
  ASSERT_NE(t, nullptr);
  EXPECT_FLOAT_EQ(t->width, 60);
  EXPECT_FLOAT_EQ(t->height, 10);
}

TEST_F(GridDocument, IntrinsicWidths) {
  load("#g{display:inline-grid;grid-template-columns:auto 30px;column-gap:4px}#f{display:inline-grid;"
       "grid-template-columns:1fr 2fr}",
       "<div><div id='g'><div>abcde</div><div>a</div></div></div>"
       "<div><div id='f'><div>ab</div><div>ab</div></div></div>");
  EXPECT_FLOAT_EQ(rect("g").width, 50 + 4 + 30);
  // The fr size is the largest max-content per factor: 20, so 20 and 40.
  EXPECT_FLOAT_EQ(rect("f").width, 60);
}

TEST_F(GridDocument, IntrinsicWidthsPlaceAutoItemsInTurnAndWrap) {
  load("#g{display:inline-grid;grid-template-columns:auto auto}#s{grid-column:span 2}",
       "<div><div id='g'><div>ab</div><div>abcd</div><div>abc</div><div id='s'>abcdefghijk</div></div></div>");
  // Columns: max(20, 30) and 40; the spanning 110 adds its excess to the last column.
  EXPECT_FLOAT_EQ(rect("g").width, 110);
  EXPECT_FLOAT_EQ(rect("s").width, 110);
}

TEST_F(GridDocument, AutoFitCollapsesAndItemsKeepTheirCells) {
  load("#g{display:grid;grid-template-columns:repeat(auto-fit,100px);column-gap:10px;width:350px;"
       "justify-content:center}#g div{height:10px}",
       "<div id='g'><div id='a'></div><div id='b'></div></div>");
  // Two columns and one gap, centred in 350: 70 px each side.
  expect_rect("a", 70, 0, 100, 10);
  expect_rect("b", 180, 0, 100, 10);
}

}  // namespace
