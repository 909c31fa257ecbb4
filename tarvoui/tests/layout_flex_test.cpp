// Flex containers laid out through the document: item building from styles, text items,
// right-to-left placement, relative offsets and intrinsic widths.
#include "layout_fixture.hpp"

namespace {

using tui_layout_test::LayoutFixture;

using FlexDocument = LayoutFixture;

TEST_F(FlexDocument, AutoMinimumIsMinContentOnlyWithVisibleOverflow) {
  load("#f{display:flex;width:100px}#f div{flex-basis:200px;min-width:auto}#b{overflow:hidden}",
       "<div id='f'><div id='a'>aaaaaaaa</div><div id='b'>bbbbbbbb</div></div>");
  // Each word is 80 px: the visible item keeps it, the hidden one takes what is left.
  EXPECT_FLOAT_EQ(rect("a").width, 80);
  EXPECT_FLOAT_EQ(rect("b").width, 20);
}

TEST_F(FlexDocument, InitialMinWidthLetsItemsShrinkBelowTheirWords) {
  load("#f{display:flex;width:100px}#f div{flex-basis:200px}",
       "<div id='f'><div id='a'>aaaaaaaa</div><div id='b'>bbbbbbbb</div></div>");
  EXPECT_FLOAT_EQ(rect("a").width, 50);
  EXPECT_FLOAT_EQ(rect("b").width, 50);
}

TEST_F(FlexDocument, WrappingRowTakesTwoItemsPerLine) {
  load("#f{display:flex;flex-wrap:wrap;column-gap:10px;width:400px}#f div{width:150px;height:20px}",
       "<div id='f'><div id='a'></div><div id='b'></div><div id='c'></div></div>");
  expect_rect("a", 0, 0, 150, 20);
  expect_rect("b", 160, 0, 150, 20);
  expect_rect("c", 0, 20, 150, 20);
  EXPECT_FLOAT_EQ(rect("f").height, 40);
}

TEST_F(FlexDocument, ColumnItemShrinksToFitAndCentres) {
  load("#f{display:flex;flex-direction:column;align-items:center;width:200px}",
       "<div id='f'><div id='a'>abcd</div><div id='b' style='align-self:stretch'>ab</div></div>");
  expect_rect("a", 80, 0, 40, 10);
  expect_rect("b", 0, 10, 200, 10);
  EXPECT_FLOAT_EQ(rect("f").height, 20);
}

TEST_F(FlexDocument, TextChildrenAreAnonymousItems) {
  load("#f{display:flex;width:300px}#a{width:50px;height:30px}",
       "<div id='f'>abc<div id='a'></div>de</div>");
  expect_rect("a", 30, 0, 50, 30);
  tui_node* f = by_id("f");
  tui_node* first = tui_first_child(f);
  ASSERT_TRUE(tui_is_text(first));
  ASSERT_NE(first->layout_box, nullptr);
  EXPECT_FLOAT_EQ(first->layout_box->width, 30);
  // Stretched to the line like any item.
  EXPECT_FLOAT_EQ(first->layout_box->height, 30);
  const tui::LayoutBox* last = tui_last_child(f)->layout_box;
  ASSERT_NE(last, nullptr);
  EXPECT_FLOAT_EQ(last->x, 80);
  EXPECT_FLOAT_EQ(rect("f").height, 30);
}

TEST_F(FlexDocument, TextItemRunsAreRelativeToTheItemBox) {
  load("#f{display:flex;flex-direction:column;width:100px;text-align:center}#a{height:10px}",
       "<div id='f'><div id='a'></div>ab</div>");
  const tui::LayoutBox* t = tui_last_child(by_id("f"))->layout_box;
  ASSERT_NE(t, nullptr);
  EXPECT_FLOAT_EQ(t->x, 0);
  EXPECT_FLOAT_EQ(t->y, 10);
  EXPECT_FLOAT_EQ(t->width, 100);
  ASSERT_EQ(t->run_count, 1u);
  EXPECT_FLOAT_EQ(t->runs[0].x, 40);
  EXPECT_FLOAT_EQ(t->runs[0].y, 0);
  // Laying out again (the container's cache dropped) keeps the runs where they were.
  by_id("f")->dirty |= tui::DIRTY_LAYOUT;
  doc->needs_restyle_or_relayout = 1;
  layout();
  EXPECT_FLOAT_EQ(t->runs[0].x, 40);
  EXPECT_FLOAT_EQ(t->y, 10);
}

TEST_F(FlexDocument, WhiteSpaceTextTakesNoPart) {
  load("#f{display:flex;width:300px}#f div{width:50px;height:10px}",
       "<div id='f'> <div id='a'></div>  <div id='b'></div> </div>");
  EXPECT_FLOAT_EQ(rect("a").x, 0);
  EXPECT_FLOAT_EQ(rect("b").x, 50);
}

TEST_F(FlexDocument, RightToLeftRowMirrorsInsideTheContentBox) {
  load("#f{display:flex;direction:rtl;width:300px;padding-left:10px;border:2px solid}"
       "#f div{width:50px;height:10px}#a{margin-right:5px}",
       "<div id='f'><div id='a'></div><div id='b'></div></div>");
  // The main-start margin is the right one; x is mirrored within the content box.
  EXPECT_FLOAT_EQ(rect("a").x, 12 + 300 - 5 - 50);
  EXPECT_FLOAT_EQ(rect("b").x, 12 + 300 - 55 - 50);
}

TEST_F(FlexDocument, RelativeItemsAreOffsetAfterPlacement) {
  load("#f{display:flex;width:300px}#f div{width:50px;height:10px}#a{position:relative;left:7px;top:3px}"
       "#b{position:relative;right:4px;bottom:2px}",
       "<div id='f'><div id='a'></div><div id='b'></div></div>");
  expect_rect("a", 7, 3, 50, 10);
  expect_rect("b", 46, -2, 50, 10);
}

TEST_F(FlexDocument, PaddingsAndBordersOfTheContainerOffsetItems) {
  load("#f{display:flex;width:300px;padding:4px 6px;border:1px solid}#a{flex-grow:1;height:10px;margin:2px}",
       "<div id='f'><div id='a'></div></div>");
  expect_rect("a", 1 + 6 + 2, 1 + 4 + 2, 296, 10);
  EXPECT_FLOAT_EQ(rect("f").height, 2 + 8 + 14);
}

TEST_F(FlexDocument, IntrinsicWidthsOfRowsAndColumns) {
  // Inline-flex boxes shrink to fit, so their width shows the max-content width.
  load("#r{display:inline-flex;column-gap:5px}"
       "#c{display:inline-flex;flex-direction:column}#r div,#c div{margin-left:3px}#p{flex-basis:60px;padding:0 2px}",
       "<div><div id='r'><div>ab</div><div>abcd</div><div id='p'>a</div></div></div>"
       "<div><div id='c'><div>ab</div><div>abcd</div></div></div>");
  // Row: 23 + 43 + max(13, 60 + 4 + 3) + two gaps.
  EXPECT_FLOAT_EQ(rect("r").width, 23 + 43 + 67 + 10);
  EXPECT_FLOAT_EQ(rect("c").width, 43);
}

TEST_F(FlexDocument, ColumnContentHeightIsTheMainExtentAndAtLeastTheHeight) {
  load("#f{display:flex;flex-direction:column;width:100px}#f div{height:15px}#g{display:flex;flex-direction:column;"
       "height:50px;justify-content:flex-end}#g div{height:10px}",
       "<div id='f'><div id='a'></div><div id='b'></div></div><div id='g'><div id='c'></div></div>");
  EXPECT_FLOAT_EQ(rect("f").height, 30);
  EXPECT_FLOAT_EQ(rect("b").y, 15);
  EXPECT_FLOAT_EQ(rect("c").y, 30 + 40);
}

TEST_F(FlexDocument, BaselineAlignmentPacksAtTheCrossStart) {
  // CSS would lower the small text to the big one's baseline; here baseline acts as flex-start.
  load("#f{display:flex;align-items:baseline;width:200px;height:50px}#a{font-size:20px;line-height:20px}",
       "<div id='f'><div id='a'>A</div><div id='b'>b</div><div id='c' style='align-self:end'>c</div></div>");
  EXPECT_FLOAT_EQ(rect("a").y, 0);
  EXPECT_FLOAT_EQ(rect("b").y, 0);
  EXPECT_FLOAT_EQ(rect("c").y, 0);
  EXPECT_FLOAT_EQ(rect("b").height, 10);
}

TEST_F(FlexDocument, BaselineOfTheFirstItem) {
  load("#f{display:flex;width:200px}#a{padding-top:6px}", "<div id='f'><div id='a'>ab</div><div>cd</div></div>");
  const tui::LayoutBox* f = box("f");
  ASSERT_NE(f, nullptr);
  EXPECT_FLOAT_EQ(f->baseline, 6 + 8);
}

}  // namespace
