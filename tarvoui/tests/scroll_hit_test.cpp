// Stacking order and element_at_point, and column resize handles.
#include <gtest/gtest.h>

#include <string>

#include "dom/dom.hpp"
#include "layout_fixture.hpp"
#include "scroll/scroll.hpp"

namespace {

using tui_layout_test::LayoutFixture;
using HitTest = LayoutFixture;

TEST_F(HitTest, HigherZIndexSiblingWinsWhereTheyOverlapAndEqualZIsTreeOrder) {
  load("body{position:relative;height:200px}div{position:absolute;width:50px;height:50px}"
       "#a{left:0;top:0;z-index:2}#b{left:25px;top:0;z-index:1}#c{left:0;top:60px}#d{left:25px;top:60px}",
       "<div id=a></div><div id=b></div><div id=c></div><div id=d></div>");
  // At x = 30 both upper boxes overlap: a wins through its higher z-index although b comes later
  // in the tree. The lower pair has no z-index, so the later d wins at the same x, and c is hit
  // only where d does not reach.
  struct Case {
    float x, y;
    const char* id;
  } cases[] = {{30, 10, "a"}, {60, 10, "b"}, {10, 70, "c"}, {30, 70, "d"}, {5, 5, "a"}};
  for (const Case& c : cases) EXPECT_EQ(tui::element_at_point(doc, c.x, c.y), by_id(c.id)) << c.x << "," << c.y;
}

TEST_F(HitTest, PointOutsideEverythingButInTheViewportIsTheRoot) {
  load("", "<div style='height:10px'></div>");
  EXPECT_EQ(tui::element_at_point(doc, 400, 500), doc->html);
  // An x of 900 is outside the viewport, where not even the root is returned.
  EXPECT_EQ(tui::element_at_point(doc, 900, 10), nullptr);
}

// The box is 60 px wide with its border, so x = 2 is in the left border and x = 57 in the right
// one. The child would reach 205 but is clipped at 55.
TEST_F(HitTest, BorderOfAnOverflowHiddenElementHitsItNotItsChildren) {
  load("#h{width:50px;height:50px;overflow:hidden;border:5px solid black}#k{width:200px;height:200px}",
       "<div id=h><div id=k></div></div>");
  EXPECT_EQ(tui::element_at_point(doc, 2, 20), by_id("h"));
  EXPECT_EQ(tui::element_at_point(doc, 20, 20), by_id("k"));
  EXPECT_NE(tui::element_at_point(doc, 57, 20), by_id("k"));  // clipped part of the child
}

TEST_F(HitTest, TransformsAreIgnored) {
  load("#t{width:20px;height:20px;transform:translate(100px,0) scale(3)}", "<div id=t></div>");
  // The hit area stays the layout box from 0 to 20, wherever the transform paints it.
  EXPECT_EQ(tui::element_at_point(doc, 10, 10), by_id("t"));
  EXPECT_NE(tui::element_at_point(doc, 110, 10), by_id("t"));
}

// A hidden parent does not hide a visible child: x = 5 is on the text of s, while x = 45 is past
// it, where only the hidden block lies, and the hit goes to the body.
TEST_F(HitTest, HiddenAndPointerEventsNoneAreTransparent) {
  load("#p{width:50px;height:50px;pointer-events:none}#v{visibility:hidden;height:50px}",
       "<div id=p></div><div id=v><span id=s style='visibility:visible'>ab</span></div>");
  EXPECT_EQ(tui::element_at_point(doc, 10, 10), doc->body);
  EXPECT_EQ(tui::element_at_point(doc, 5, 55), by_id("s"));
  EXPECT_EQ(tui::element_at_point(doc, 45, 55), doc->body);
}

TEST_F(HitTest, ScrolledContentIsHitAtItsScrolledPosition) {
  load("#s{width:100px;height:100px;overflow:auto}#a{height:150px}#b{height:150px}",
       "<div id=s><div id=a></div><div id=b></div></div>");
  EXPECT_EQ(tui::element_at_point(doc, 10, 90), by_id("a"));
  // Scrolled by 100, the point at y = 90 falls on content at 190, past the 150 px of a.
  tui::scroll_to(by_id("s"), 0, 100);
  EXPECT_EQ(tui::element_at_point(doc, 10, 90), by_id("b"));
  EXPECT_EQ(tui::element_at_point(doc, 95, 50), by_id("s"));  // the scrollbar track
}

TEST_F(HitTest, StackingContextsAndCollectedOrder) {
  load("body{position:relative}#a,#b,#c{position:absolute}#a{z-index:3}#c{z-index:-1}",
       "<div id=w><div id=a></div><div id=b></div></div><div id=c></div><div id=o style='opacity:0.5'>"
       "<div id=inner style='position:absolute'></div></div>");
  tui::PositionedEntry e[8];
  // The entries come in paint order, lowest z-index first: c at -1, b without one, a at 3. Since w
  // makes no stacking context, its children are listed for the body; inner is left out because o
  // makes its own.
  const std::uint32_t n = tui::collect_positioned_by_z(doc->body, 0, 0, e, 8);
  ASSERT_EQ(n, 3u);
  EXPECT_EQ(e[0].element, by_id("c"));
  EXPECT_EQ(e[1].element, by_id("b"));
  EXPECT_EQ(e[2].element, by_id("a"));
  // With room for one entry the result is the number stored, not the number found.
  EXPECT_EQ(tui::collect_positioned_by_z(doc->body, 0, 0, e, 1), 1u);
  EXPECT_EQ(tui::creates_stacking_context(by_id("o")), 1);
  EXPECT_EQ(tui::creates_stacking_context(by_id("w")), 0);
  EXPECT_EQ(tui::creates_stacking_context(doc->html), 1);
}

// Returns the style attribute's text as stored; a missing attribute and an empty one both give an
// empty string.
std::string style_of(tui_node* n) {
  const tui::Attribute* a = tui::find_attribute(n, n->document->names.style);
  return a ? std::string(a->value, a->value_length) : "";
}

TEST_F(HitTest, ColumnResizeStopsAtTheMinimumAndReachesEveryRow) {
  load(".row{display:flex}.row>div{width:50px;height:20px;padding:0 2px}",
       "<div id=rows><div class=row data-resize=col id=r1><div id=a1 style='color:red;  width:50px'></div>"
       "<div id=b1></div></div><div class=row data-resize=col id=r2><div id=a2></div><div id=b2></div></div></div>");
  // The test sends no pointer events, so the hovered element is set by hand before the handle is
  // looked up.
  doc->hovered = by_id("a1");
  std::int32_t index = -1;
  // A column is 50 + 4 = 54 px wide with its padding, so x = 54 is the right edge of the first one
  // and gives index 0. At 70 the point is inside the second column, away from its edge.
  EXPECT_EQ(tui::resize_handle_at(doc, 54, 10, &index), by_id("r1"));
  EXPECT_EQ(index, 0);
  EXPECT_EQ(tui::resize_handle_at(doc, 70, 10, &index), nullptr);
  ASSERT_EQ(tui::resize_begin(doc, 54, 10), 1);
  tui::resize_move(doc, 54 - 100);
  // 16 px border box minus 4 px of padding.
  EXPECT_EQ(style_of(by_id("a1")), "color:red;width:12px;flex:none");
  // The drag began in the first row, but the cell at the same index in the second row gets the
  // width too; the other column is left alone.
  EXPECT_EQ(style_of(by_id("a2")), "width:12px;flex:none");
  EXPECT_EQ(style_of(by_id("b2")), "");
  // Widths are worked out from where the drag began: 10 px to the right of 54 gives 50 + 10 = 60,
  // whatever the earlier stop at the minimum.
  tui::resize_move(doc, 64);
  EXPECT_EQ(style_of(by_id("a2")), "width:60px;flex:none");
  tui::resize_end(doc);
  EXPECT_EQ(doc->resize_drag, nullptr);
}

}  // namespace
