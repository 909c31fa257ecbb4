// Flex containers laid out through the document: item building from styles, text items,
// right-to-left placement, relative offsets and intrinsic widths.
#include "layout_fixture.hpp"

namespace {

using tui_layout_test::LayoutFixture;

using FlexDocument = LayoutFixture;

TEST_F(FlexDocument, RectanglesOfFlexDocuments) {
  // Some of the sums: two 200 px bases in 100 px are 300 too much, 150 off each, which leaves 50;
  // with a minimum of 80 for a, b gets the other 20. The centred abcd starts at (200 - 40) / 2 =
  // 80. With right:4px and bottom:2px, b moves from 50, 0 to 46, -2. In the 50 px column, the 10
  // px item c has 40 px of free space above it, and that container itself starts at 30.
  expect_rows({
      // Each word is 80 px: the visible item keeps it, the hidden one takes what is left.
      {"AutoMinimumIsMinContentOnlyWithVisibleOverflow",
       "#f{display:flex;width:100px}#f div{flex-basis:200px;min-width:auto}#b{overflow:hidden}",
       "<div id='f'><div id='a'>aaaaaaaa</div><div id='b'>bbbbbbbb</div></div>",
       {{"a", WIDTH, 80}, {"b", WIDTH, 20}}},
      {"InitialMinWidthLetsItemsShrinkBelowTheirWords",
       "#f{display:flex;width:100px}#f div{flex-basis:200px}",
       "<div id='f'><div id='a'>aaaaaaaa</div><div id='b'>bbbbbbbb</div></div>",
       {{"a", WIDTH, 50}, {"b", WIDTH, 50}}},
      {"WrappingRowTakesTwoItemsPerLine",
       "#f{display:flex;flex-wrap:wrap;column-gap:10px;width:400px}#f div{width:150px;height:20px}",
       "<div id='f'><div id='a'></div><div id='b'></div><div id='c'></div></div>",
       {{"a", X, 0},
        {"a", Y, 0},
        {"a", WIDTH, 150},
        {"a", HEIGHT, 20},
        {"b", X, 160},
        {"b", Y, 0},
        {"b", WIDTH, 150},
        {"b", HEIGHT, 20},
        {"c", X, 0},
        {"c", Y, 20},
        {"c", WIDTH, 150},
        {"c", HEIGHT, 20},
        {"f", HEIGHT, 40}}},
      {"ColumnItemShrinksToFitAndCentres",
       "#f{display:flex;flex-direction:column;align-items:center;width:200px}",
       "<div id='f'><div id='a'>abcd</div><div id='b' style='align-self:stretch'>ab</div></div>",
       {{"a", X, 80},
        {"a", Y, 0},
        {"a", WIDTH, 40},
        {"a", HEIGHT, 10},
        {"b", X, 0},
        {"b", Y, 10},
        {"b", WIDTH, 200},
        {"b", HEIGHT, 10},
        {"f", HEIGHT, 20}}},
      {"WhiteSpaceTextTakesNoPart",
       "#f{display:flex;width:300px}#f div{width:50px;height:10px}",
       "<div id='f'> <div id='a'></div>  <div id='b'></div> </div>",
       {{"a", X, 0}, {"b", X, 50}}},
      // The main-start margin is the right one; x is mirrored within the content box.
      {"RightToLeftRowMirrorsInsideTheContentBox",
       "#f{display:flex;direction:rtl;width:300px;padding-left:10px;border:2px solid}"
       "#f div{width:50px;height:10px}#a{margin-right:5px}",
       "<div id='f'><div id='a'></div><div id='b'></div></div>",
       {{"a", X, 12 + 300 - 5 - 50}, {"b", X, 12 + 300 - 55 - 50}}},
      {"RelativeItemsAreOffsetAfterPlacement",
       "#f{display:flex;width:300px}#f div{width:50px;height:10px}#a{position:relative;left:7px;top:3px}"
       "#b{position:relative;right:4px;bottom:2px}",
       "<div id='f'><div id='a'></div><div id='b'></div></div>",
       {{"a", X, 7},
        {"a", Y, 3},
        {"a", WIDTH, 50},
        {"a", HEIGHT, 10},
        {"b", X, 46},
        {"b", Y, -2},
        {"b", WIDTH, 50},
        {"b", HEIGHT, 10}}},
      {"PaddingsAndBordersOfTheContainerOffsetItems",
       "#f{display:flex;width:300px;padding:4px 6px;border:1px solid}#a{flex-grow:1;height:10px;margin:2px}",
       "<div id='f'><div id='a'></div></div>",
       {{"a", X, 1 + 6 + 2}, {"a", Y, 1 + 4 + 2}, {"a", WIDTH, 296}, {"a", HEIGHT, 10}, {"f", HEIGHT, 2 + 8 + 14}}},
      // Inline-flex boxes shrink to fit, so their width shows the max-content width.
      // Row: 23 + 43 + max(13, 60 + 4 + 3) + two gaps.
      {"IntrinsicWidthsOfRowsAndColumns",
       "#r{display:inline-flex;column-gap:5px}"
       "#c{display:inline-flex;flex-direction:column}#r div,#c div{margin-left:3px}#p{flex-basis:60px;padding:0 2px}",
       "<div><div id='r'><div>ab</div><div>abcd</div><div id='p'>a</div></div></div>"
       "<div><div id='c'><div>ab</div><div>abcd</div></div></div>",
       {{"r", WIDTH, 23 + 43 + 67 + 10}, {"c", WIDTH, 43}}},
      {"ColumnContentHeightIsTheMainExtentAndAtLeastTheHeight",
       "#f{display:flex;flex-direction:column;width:100px}#f div{height:15px}#g{display:flex;flex-direction:column;"
       "height:50px;justify-content:flex-end}#g div{height:10px}",
       "<div id='f'><div id='a'></div><div id='b'></div></div><div id='g'><div id='c'></div></div>",
       {{"f", HEIGHT, 30}, {"b", Y, 15}, {"c", Y, 30 + 40}}},
      // CSS would lower the small text to the big one's baseline; here baseline acts as flex-start.
      {"BaselineAlignmentPacksAtTheCrossStart",
       "#f{display:flex;align-items:baseline;width:200px;height:50px}#a{font-size:20px;line-height:20px}",
       "<div id='f'><div id='a'>A</div><div id='b'>b</div><div id='c' style='align-self:end'>c</div></div>",
       {{"a", Y, 0}, {"b", Y, 0}, {"c", Y, 0}, {"b", HEIGHT, 10}}},
  });
}

// Text directly inside a flex container becomes an item whose box hangs on the text node. Such a
// node has no id, so the test reaches it through the tree: abc is the first child and de the last.
TEST_F(FlexDocument, TextChildrenAreAnonymousItems) {
  load("#f{display:flex;width:300px}#a{width:50px;height:30px}",
       "<div id='f'>abc<div id='a'></div>de</div>");
  // Three characters of 10 px come before it.
  expect_rect("a", 30, 0, 50, 30);
  tui_node* f = by_id("f");
  tui_node* first = tui_first_child(f);
  ASSERT_TRUE(tui_is_text(first));
  ASSERT_NE(first->layout_box, nullptr);
  // The row has free space left, but flex-grow is 0 by default, so the item keeps the width of its
  // text.
  EXPECT_FLOAT_EQ(first->layout_box->width, 30);
  // Stretched to the line like any item.
  EXPECT_FLOAT_EQ(first->layout_box->height, 30);
  const tui::LayoutBox* last = tui_last_child(f)->layout_box;
  ASSERT_NE(last, nullptr);
  // The 30 px of abc and the 50 px of #a lie before it.
  EXPECT_FLOAT_EQ(last->x, 80);
  // #a sets the height of the line; the texts alone would give 10.
  EXPECT_FLOAT_EQ(rect("f").height, 30);
}

// The box is placed in the container and the run in the box. #a pushes the text item down to y 10,
// so a run kept in container coordinates would show 10 where 0 is wanted.
TEST_F(FlexDocument, TextItemRunsAreRelativeToTheItemBox) {
  load("#f{display:flex;flex-direction:column;width:100px;text-align:center}#a{height:10px}",
       "<div id='f'><div id='a'></div>ab</div>");
  const tui::LayoutBox* t = tui_last_child(by_id("f"))->layout_box;
  ASSERT_NE(t, nullptr);
  // The item is stretched across the column, so the centring has to show in the run and not in the
  // box.
  EXPECT_FLOAT_EQ(t->x, 0);
  EXPECT_FLOAT_EQ(t->y, 10);
  EXPECT_FLOAT_EQ(t->width, 100);
  ASSERT_EQ(t->run_count, 1u);
  // ab is 20 px wide: (100 - 20) / 2 = 40.
  EXPECT_FLOAT_EQ(t->runs[0].x, 40);
  EXPECT_FLOAT_EQ(t->runs[0].y, 0);
  // Laying out again (the container's cache dropped) keeps the runs where they were.
  by_id("f")->dirty |= tui::DIRTY_LAYOUT;
  // No style or markup changes here, so the test sets the node's dirty bit and the document's flag
  // by hand before the second pass.
  doc->needs_restyle_or_relayout = 1;
  layout();
  // t is still the pointer from the first pass, so these checks also rely on the text node keeping
  // its box object. Offsets added on top of the old values would show as 80 here and 20 below.
  EXPECT_FLOAT_EQ(t->runs[0].x, 40);
  EXPECT_FLOAT_EQ(t->y, 10);
}

TEST_F(FlexDocument, BaselineOfTheFirstItem) {
  load("#f{display:flex;width:200px}#a{padding-top:6px}", "<div id='f'><div id='a'>ab</div><div>cd</div></div>");
  const tui::LayoutBox* f = box("f");
  ASSERT_NE(f, nullptr);
  // The 6 px of padding above the first item's text, then 8 px down its 10 px line. The second
  // item has no padding and would give 8 on its own.
  EXPECT_FLOAT_EQ(f->baseline, 6 + 8);
}

}  // namespace
