// Scroll geometry, scrolling, scrollbar presses and drags, wheel targets and scrolling into
// view, on documents laid out with the box font.
#include <gtest/gtest.h>

#include "layout_fixture.hpp"
#include "scroll/scroll.hpp"

namespace {

using tui_layout_test::LayoutFixture;
using Scroll = LayoutFixture;

// The content is 400px tall in a 100px box, so the vertical range is 300. The content has no width
// of its own, so nothing overflows sideways.
constexpr const char* SCROLLER = "#s{width:100px;height:100px;overflow:auto}#c{height:400px}";

TEST_F(Scroll, ThumbLengthAndOffsetFollowTheRange) {
  load(SCROLLER, "<div id=s><div id=c></div></div>");
  tui_node* s = by_id("s");
  tui::ScrollGeometry g;
  // The numbers come from the box size: the track is 100 minus 2 at each end, 96 long, and the
  // thumb's share of it, 24, is just above the 20 minimum.
  ASSERT_EQ(tui::scrollbar_geometry(s, &g), 1);
  EXPECT_FLOAT_EQ(g.range_y, 300);
  EXPECT_FLOAT_EQ(g.range_x, 0);
  EXPECT_FLOAT_EQ(g.vthumb_height, 24);  // min(96, max(20, 96 x 100 / 400))
  EXPECT_FLOAT_EQ(g.vtrack_x, 90);
  EXPECT_FLOAT_EQ(g.vthumb_x, 92);
  ASSERT_EQ(tui::scroll_to(s, 0, 150), 1);
  // The geometry is a snapshot in the caller's struct, so it has to be read again after a scroll
  // before the thumb position means anything.
  tui::scrollbar_geometry(s, &g);
  EXPECT_FLOAT_EQ(g.vthumb_y, 38);  // 2 + (96 - 24) x 150 / 300
  EXPECT_EQ(tui::scroll_to(s, 0, 150), 0);  // no change: no scroll
}

TEST_F(Scroll, BothBarsShortenEachOther) {
  // overflow:scroll with content too large on both axes shows both bars, and the 5px border shifts
  // every coordinate. The range is still 400 - 100 = 300: the bars do not reduce it. What they do
  // cost is track length, 10 px each for the corner where the other bar runs.
  load("#s{width:100px;height:100px;overflow:scroll;border:5px solid black}#c{width:400px;height:400px}",
       "<div id=s><div id=c></div></div>");
  tui::ScrollGeometry g;
  ASSERT_EQ(tui::scrollbar_geometry(by_id("s"), &g), 1);
  EXPECT_FLOAT_EQ(g.origin_x, 5);
  EXPECT_FLOAT_EQ(g.range_x, 300);
  EXPECT_FLOAT_EQ(g.vthumb_height, 21.5f);  // L = 100 - 4 - 10 = 86; 86 / 4
  // Positions count from the border box: the horizontal track starts at 5 + 100 - 10 = 95 and its
  // thumb lies 2 px further in, at 97.
  EXPECT_FLOAT_EQ(g.hthumb_y, 5 + 100 - 8);
  EXPECT_FLOAT_EQ(g.htrack_y, 95);
}

TEST_F(Scroll, ClampingKeepsOffsetsInRange) {
  load(SCROLLER, "<div id=s><div id=c></div></div>");
  tui_node* s = by_id("s");
  // Both values are out of range. x is clamped to 0 and y to 300, and the call still returns 1
  // because y moved.
  EXPECT_EQ(tui::scroll_to(s, 50, 1000), 1);
  EXPECT_FLOAT_EQ(s->scroll_x, 0);
  EXPECT_FLOAT_EQ(s->scroll_y, 300);
  // Writing the field directly bypasses the clamping in scroll_to, which is the state scroll_clamp
  // has to repair.
  s->scroll_y = -5;
  tui::scroll_clamp(s);
  EXPECT_FLOAT_EQ(s->scroll_y, 0);
}

TEST_F(Scroll, RightToLeftPutsTheBarLeftAndScrollsNegative) {
  // In right-to-left the valid scroll_x runs from -range_x to 0, so the minimum is the far left
  // and a positive request such as 50 ends at 0.
  load("#s{width:100px;height:100px;overflow:auto;direction:rtl}#c{width:300px;height:400px}",
       "<div id=s><div id=c></div></div>");
  tui_node* s = by_id("s");
  tui::ScrollGeometry g;
  ASSERT_EQ(tui::scrollbar_geometry(s, &g), 1);
  EXPECT_FLOAT_EQ(g.vtrack_x, 0);
  ASSERT_GT(g.range_x, 0);
  tui::scroll_to(s, -1000, 0);
  EXPECT_FLOAT_EQ(s->scroll_x, -g.range_x);
  tui::scroll_to(s, 50, 0);
  EXPECT_FLOAT_EQ(s->scroll_x, 0);
  // scroll_x changed twice since the first reading, so the thumb position used for the press below
  // must be fresh.
  tui::scrollbar_geometry(s, &g);
  // At scroll 0 the thumb is at the far end, after the vertical bar's room.
  EXPECT_FLOAT_EQ(g.hthumb_x + g.hthumb_width, 2 + 10 + 86);
  // Dragging the thumb to the track's left end scrolls to the minimum.
  ASSERT_EQ(tui::scrollbar_press(s, g.hthumb_x + 1, 95), 1);
  // The press on the horizontal thumb makes this scroller the document's drag target, with axis 1
  // for the horizontal bar.
  ASSERT_EQ(doc->scrollbar_drag, s);
  EXPECT_EQ(doc->scrollbar_drag_axis, 1);
  // The press grabbed the thumb 1 px from its left end. With the pointer at 13 the thumb starts at
  // 12, which is 2 px of inset after the vertical bar's 10 px, and that is the start of its
  // travel.
  tui::scrollbar_drag(doc, 12 + 1, 95);
  EXPECT_FLOAT_EQ(s->scroll_x, -g.range_x);
  // The pointer is far outside the box; the drag still follows it and the offset stops at the end
  // of the range.
  tui::scrollbar_drag(doc, 500, 95);
  EXPECT_FLOAT_EQ(s->scroll_x, 0);
}

TEST_F(Scroll, TrackPressPagesAndThumbPressStartsADrag) {
  load(SCROLLER, "<div id=s><div id=c></div></div>");
  tui_node* s = by_id("s");
  // The thumb covers 2 to 26, so y 80 is on the track below it. The press moves one page of 90 px,
  // a little less than the 100 px view, and starts no drag.
  ASSERT_EQ(tui::scrollbar_press(s, 95, 80), 1);  // below the thumb
  EXPECT_FLOAT_EQ(s->scroll_y, 90);
  EXPECT_EQ(doc->scrollbar_drag, nullptr);
  // At scroll 90 the thumb starts at 2 + 72 x 90 / 300 = 23.6, so y 5 is now above it and pages
  // back by 90.
  ASSERT_EQ(tui::scrollbar_press(s, 95, 5), 1);  // above it
  EXPECT_FLOAT_EQ(s->scroll_y, 0);
  EXPECT_EQ(tui::scrollbar_press(s, 50, 50), 0);  // not on a bar
  ASSERT_EQ(tui::scrollbar_press(s, 95, 10), 1);  // on the thumb (2..26)
  EXPECT_EQ(doc->scrollbar_drag, s);
  // The grab is the pointer's distance from the thumb's top, 10 - 2 = 8. The drag subtracts it, so
  // the thumb does not jump to the pointer.
  EXPECT_FLOAT_EQ(doc->scrollbar_grab, 8);
  tui::scrollbar_drag(doc, 95, 10 + 36);  // half of the 72 px of travel
  EXPECT_FLOAT_EQ(s->scroll_y, 150);
  // After the drag the thumb covers 38 to 62, so y 46 is on it. The hover field uses 1 for the
  // vertical bar, while the drag axis uses 1 for the horizontal one.
  tui::scrollbar_hover(doc, s, 95, 46);
  EXPECT_EQ(doc->scrollbar_hover, s);
  EXPECT_EQ(doc->scrollbar_hover_bar, 1);
}

TEST_F(Scroll, HiddenScrollbarsStillWheelButGiveNoHits) {
  // The point (95, 50) would lie on the bar if there were one. With the bar hidden the hit goes to
  // the content, yet the box remains a wheel target.
  load("#s{width:100px;height:100px;overflow:auto;scrollbar-width:none}#c{height:400px}",
       "<div id=s><div id=c></div></div>");
  tui_node* s = by_id("s");
  tui::ScrollGeometry g;
  float lx = 0;
  float ly = 0;
  EXPECT_EQ(tui::scrollbar_hit(s, 95, 50, &g, &lx, &ly), 0);
  EXPECT_EQ(tui::wheel_target(by_id("c"), 0, 1), s);
  EXPECT_EQ(tui::element_at_point(doc, 95, 50), by_id("c"));
}

TEST_F(Scroll, WheelAtTheBottomOfAnInnerScrollerMovesTheOuterOne) {
  load("#o{width:200px;height:100px;overflow:auto}#i{height:50px;overflow:auto}#ic{height:200px}#pad{height:300px}",
       "<div id=o><div id=i><div id=ic></div></div><div id=pad></div></div>");
  tui_node* inner = by_id("i");
  EXPECT_EQ(tui::wheel_target(by_id("ic"), 0, 1), inner);
  // The inner range is 200 - 50 = 150, so this is its very end. A wheel step down then has no room
  // left and passes to the outer scroller, while a step up still belongs to the inner one.
  tui::scroll_to(inner, 0, 150);
  EXPECT_EQ(tui::wheel_target(by_id("ic"), 0, 1), by_id("o"));
  EXPECT_EQ(tui::wheel_target(by_id("ic"), 0, -1), inner);
}

TEST_F(Scroll, ScrollIntoViewAlignsTheNearestEdge) {
  load("#s{width:100px;height:100px;overflow:auto}.r{height:30px}",
       "<div id=s><div class=r></div><div class=r></div><div class=r></div><div class=r id=t></div>"
       "<div class=r></div></div>");
  tui_node* s = by_id("s");
  // The fourth row covers 90 to 120 and the view 0 to 100, so the smallest move that shows it is
  // 20.
  tui::scroll_into_view(by_id("t"));
  EXPECT_FLOAT_EQ(s->scroll_y, 20);  // bottom 120 aligned with 100
  tui::scroll_to(s, 0, 50);
  // From offset 50 the first row, 0 to 30, lies above the view, so this time its top edge is
  // aligned and the offset becomes 0.
  tui::scroll_into_view(s->first_child);
  EXPECT_FLOAT_EQ(s->scroll_y, 0);
}

TEST_F(Scroll, TextareaLineSnapping) {
  load("textarea{line-height:10px}", "<textarea id=t></textarea><div id=d></div>");
  tui_node* t = by_id("t");
  ASSERT_NE(t->computed_style, nullptr);
  EXPECT_FLOAT_EQ(tui::snap_scroll_y(t, 14, 100, tui::SNAP_NEAREST), 14);  // snapping off
  // The flag is set straight in the computed style; until then the call returns its input
  // unchanged, as the check above shows.
  t->computed_style->paint.scroll_snap = 1;
  struct Case {
    float y, range;
    tui::SnapMode mode;
    float want;
  } cases[] = {
      {14, 100, tui::SNAP_NEAREST, 10},   {16, 100, tui::SNAP_NEAREST, 20},      {16, 18, tui::SNAP_NEAREST, 18},
      {12, 15, tui::SNAP_NEAREST, 10},    {14, 15, tui::SNAP_NEAREST, 15},       {-3, 100, tui::SNAP_NEAREST, 0},
      {19.95f, 100, tui::SNAP_DOWNWARD, 20}, {10.05f, 100, tui::SNAP_UPWARD, 10}, {25, 22, tui::SNAP_UPWARD, 22},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(tui::snap_scroll_y(t, c.y, c.range, c.mode), c.want) << c.y << " " << static_cast<int>(c.mode);
  EXPECT_FLOAT_EQ(tui::snap_scroll_y(by_id("d"), 14, 100, tui::SNAP_NEAREST), 14);
}

}  // namespace
