// The display-list builder's painting order and items, the damage between two lists, and pixel
// snapping.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "display_list_dump.hpp"
#include "layout_fixture.hpp"
#include "memory/memory.hpp"
#include "paint/display_list.hpp"

namespace {

using tui_layout_test::LayoutFixture;
using tui_paint_test::dump_list;

// Checks the display-list builder, the damage computed between two lists and the snapping of
// rectangles to device pixels. Builder tests load CSS and HTML through the fixture and build into
// its list member, which later builds in the same test fill again. The diff tests skip layout and
// assemble their lists by hand with rect_item, bare and make, while the snapping tests pass plain
// arrays and matrices.
struct DisplayList : LayoutFixture {
  tui::DisplayList list{};
  // GoogleTest also runs this after a failed ASSERT, so tests may return early without freeing the
  // list. The list goes before the base fixture is torn down.
  void TearDown() override {
    tui::display_list_free(&list);
    LayoutFixture::TearDown();
  }
  std::string build(std::string_view css, std::string_view html) {
    load(css, html);
    EXPECT_EQ(tui::build_display_list(doc, &list), 0);
    return dump_list(list);
  }
};

TEST_F(DisplayList, TransparentRootAndBodyGiveNoCanvas) {
  EXPECT_EQ(build("", "<div>"), "");
  // The body holds only an empty div, yet its background fills the 800x600 viewport: it is painted
  // as the canvas.
  EXPECT_EQ(build("body{background:rgb(1,2,3)}", "<div>"),
            "rect 0 0 800x600 #FF010203\n");
}

TEST_F(DisplayList, OpacityNestsInsideTheTransform) {
  const std::string d = build("#a{width:10px;height:10px;opacity:0.5;transform:translate(5px,0);background:red}",
                              "<div id=a></div>");
  // The 5 px shift lives in the matrix, so the rectangle stays at 0 0. Pops come in the reverse
  // order of the pushes.
  EXPECT_EQ(d,
            "push-transform 1 0 0 1 5 0\n"
            "push-opacity 0.5\n"
            "rect 0 0 10x10 #FFFF0000\n"
            "pop-opacity\n"
            "pop-transform\n");
}

TEST_F(DisplayList, BoxShadowLayersCompositeToTheShadowAlpha) {
  build("#a{width:20px;height:20px;margin:30px;box-shadow:0 0 10px 2px rgba(0,0,0,0.5)}", "<div id=a></div>");
  ASSERT_EQ(list.count, 5u);
  // The outermost layer reaches spread plus half the blur, 2 + 10/2 = 7, and each later one is 2
  // px smaller per side. Layer 0 therefore starts at 30 - 7 = 23 and is 20 + 14 = 34 wide.
  const float grow[5] = {7, 5, 3, 1, -1};
  float covered = 0;
  for (int i = 0; i < 5; ++i) {
    const tui::DisplayItem& it = list.items[i];
    ASSERT_EQ(it.kind, tui::DL_RECT);
    EXPECT_FLOAT_EQ(it.rect.bounds.x, 30 - grow[i]);
    EXPECT_FLOAT_EQ(it.rect.bounds.width, 20 + 2 * grow[i]);
    const float a = static_cast<float>(it.rect.colour >> 24) / 255.0f;
    // Source-over blending: each layer covers only what still shows through. Coverage must rise by
    // 0.1 a layer up to 0.5, so the second layer needs about 0.111, as 0.1 + 0.111 * 0.9 = 0.2.
    // The tolerance leaves room for alpha rounded to 8 bits.
    covered = covered + a * (1 - covered);
    EXPECT_NEAR(covered, 0.5f * static_cast<float>(i + 1) / 5, 0.01f) << i;
  }
}

TEST_F(DisplayList, InsetShadowIsClippedRingsInsideThePaddingBox) {
  build("#a{width:20px;height:20px;border:2px solid rgba(0,0,0,0);box-shadow:inset 1px 0 2px red}", "<div id=a></div>");
  const std::string d = dump_list(list);
  // The padding box starts at 2 2, inside the border, and the transparent border gives no item.
  // Half the 2 px blur puts 1 px on each side; the x offset of 1 then widens the left side to 2
  // and takes the right to 0.
  EXPECT_EQ(d,
            "push-clip 2 2 20x20\n"
            "border 2 2 20x20 widths=1,0,1,2 colours=#FFFF0000,#FFFF0000,#FFFF0000,#FFFF0000\n"
            "pop-clip\n");
}

TEST_F(DisplayList, OverflowClipScrollbarsAndOutline) {
  const std::string d = build(
      "#s{width:50px;height:40px;overflow:auto;color:rgb(0,0,0);outline:2px dashed rgb(0,0,255);outline-offset:1px}"
      "#c{height:160px}",
      "<div id=s><div id=c></div></div>");
  // The outline follows the pop because it lies outside the clip: offset 1 plus width 2 puts it 3
  // px out, so 50x40 becomes 56x46. A thumb in proportion to 40 px of 160 would be at most 10 px
  // tall, so the expected 20 is a lower limit at work.
  EXPECT_EQ(d,
            "push-clip 0 0 50x40\n"
            "rect 42 2 6x20 #59000000 radii=3,3,3,3\n"
            "pop-clip\n"
            "border -3 -3 56x46 widths=2,2,2,2 colours=#FF0000FF,#FF0000FF,#FF0000FF,#FF0000FF dashed\n");
}

TEST_F(DisplayList, DraggedBarIsHighlightedAndTheOtherIsNot) {
  load("#s{width:50px;height:40px;overflow:scroll;color:rgb(0,0,0)}#c{width:200px;height:160px}",
       "<div id=s><div id=c></div></div>");
  // The drag state is set straight on the document, so no pointer events are needed. Neither div
  // has a background, which leaves the two thumbs as the rectangles found below; the thumb of axis
  // 0 comes first.
  doc->scrollbar_drag = by_id("s");
  doc->scrollbar_drag_axis = 0;
  ASSERT_EQ(tui::build_display_list(doc, &list), 0);
  std::uint32_t alphas[2] = {0, 0};
  int n = 0;
  for (std::uint32_t i = 0; i < list.count; ++i) {
    if (list.items[i].kind == tui::DL_RECT && n < 2) alphas[n++] = list.items[i].rect.colour >> 24;
  }
  ASSERT_EQ(n, 2);
  EXPECT_EQ(alphas[0], 0x99u);
  EXPECT_EQ(alphas[1], 0x59u);
}

TEST_F(DisplayList, PositionedDescendantsPaintAfterInFlowContentByZ) {
  const std::string d = build(
      "body{position:relative}div{width:10px;height:10px}#a{position:absolute;z-index:2;background:rgb(1,0,0)}"
      "#b{position:absolute;z-index:-1;background:rgb(2,0,0)}#c{background:rgb(3,0,0)}",
      "<div id=a></div><div id=b></div><div id=c></div>");
  // The red components name the boxes. In-flow #c comes first, then the positioned boxes by rising
  // z-index, so here even z-index -1 follows the in-flow content.
  EXPECT_EQ(d,
            "rect 0 0 10x10 #FF030000\n"
            "rect 0 0 10x10 #FF020000\n"
            "rect 0 0 10x10 #FF010000\n");
}

TEST_F(DisplayList, RightToLeftRunDropsItsOuterSpaces) {
  load("", "<p id=p style='margin:0'> ab </p>");
  tui_node* text = by_id("p")->first_child;
  ASSERT_NE(text, nullptr);
  ASSERT_NE(text->layout_box, nullptr);
  tui::LayoutBox* b = text->layout_box;
  ASSERT_GE(b->run_count, 1u);
  // The run is rewritten by hand after layout to cover the source text with both spaces: 4
  // characters over 40 px, 10 px each. Dropping a space at either end moves x to 10 and leaves a
  // width of 20.
  b->runs[0].start = 0;
  b->runs[0].length = 4;
  b->runs[0].x = 0;
  b->runs[0].width = 40;
  b->runs[0].rtl = 1;
  ASSERT_EQ(tui::build_display_list(doc, &list), 0);
  ASSERT_EQ(list.count, 1u);
  EXPECT_EQ(std::string(list.items[0].text.text, list.items[0].text.length), "ab");
  EXPECT_FLOAT_EQ(list.items[0].text.x, 10);
  EXPECT_FLOAT_EQ(list.items[0].text.width, 20);
}

TEST_F(DisplayList, EllipsisMarksDrawTheEllipsisBeforeOrAfterTheRun) {
  load("", "<p id=p style='margin:0'>abcd</p>");
  tui::LayoutBox* b = by_id("p")->first_child->layout_box;
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(b->run_count, 1u);
  // With 1 the mark goes after the run, at 0 + 40. With 2 it takes the first 10 px and the run
  // shrinks to 30 px starting at 10; the text stays whole in both cases.
  b->runs[0].ellipsis = 1;
  ASSERT_EQ(tui::build_display_list(doc, &list), 0);
  EXPECT_EQ(dump_list(list),
            "text 0 0 40x10 base=8 \"abcd\" #FF000000\n"
            "text 40 0 10x10 base=8 \"\xE2\x80\xA6\" #FF000000\n");
  b->runs[0].ellipsis = 2;
  ASSERT_EQ(tui::build_display_list(doc, &list), 0);
  EXPECT_EQ(dump_list(list),
            "text 10 0 30x10 base=8 \"abcd\" #FF000000\n"
            "text 0 0 10x10 base=8 \"\xE2\x80\xA6\" #FF000000\n");
}

TEST_F(DisplayList, TextFarOutsideTheClipIsCulledUnlessTransformed) {
  // The size has to be set before build, which does the layout. Text lines are 10 px high, so #c
  // clips from 10 to 30, "b" starts at 63 and "c" at 131. The cut-off thus falls between 31 and 33
  // px, and "d", 41 px below the viewport, is kept only because of its transform.
  width = 200;
  height = 100;
  const std::string d = build("#far{margin-top:101px}#t{transform:scale(1)}#c{height:20px;overflow:hidden}#in{margin-top:53px}",
                              "<p id=near style='margin:0'>a</p><div id=c><p id=in>b</p></div><div id=far>c</div>"
                              "<div id=t>d</div><div style='margin-top:1000px'>e</div>");
  EXPECT_NE(d.find("\"a\""), std::string::npos) << d;
  EXPECT_EQ(d.find("\"b\""), std::string::npos) << d;  // 33 px below its clip
  EXPECT_NE(d.find("\"c\""), std::string::npos) << d;  // 31 px below the viewport: within the margin
  EXPECT_NE(d.find("\"d\""), std::string::npos) << d;
  EXPECT_EQ(d.find("\"e\""), std::string::npos) << d;
}

TEST_F(DisplayList, CollapsedTableCellsDrawTheResolvedBorders) {
  const std::string d = build(
      "table{border-collapse:collapse;border:3px solid rgb(255,0,0)}td{padding:0;border:1px solid rgb(0,0,255)}",
      "<table><tr><td>a</td><td>b</td></tr></table>");
  // The table's 3 px red border wins on the outer edges, and the 1 px blue one is left between the
  // cells. The first cell draws that shared edge, giving 3 + 10 + 1 = 14; the second has left
  // width 0 and is 10 + 3 = 13 wide.
  EXPECT_NE(d.find("border 0 0 14x16 widths=3,1,3,3 colours=#FFFF0000,#FF0000FF,#FFFF0000,#FFFF0000"), std::string::npos)
      << d;
  EXPECT_NE(d.find("border 14 0 13x16 widths=3,3,3,0"), std::string::npos) << d;
}

TEST_F(DisplayList, FailedAppendKeepsWhatWasBuiltAndReportsFive) {
  load("div{height:5px;background:rgb(1,1,1)}", "<div></div><div></div>");
  ASSERT_EQ(tui::build_display_list(doc, &list), 0);
  const std::uint32_t full = list.count;
  // Emptying the list makes the next build start without storage, so its first allocation is the
  // one that fails.
  tui::display_list_free(&list);
  tui::set_allocation_failure(0, true);
  EXPECT_EQ(tui::build_display_list(doc, &list), 5);
  tui::set_allocation_failure(-1);
  EXPECT_EQ(list.count, 0u);
  // Failing after the first items leaves those in the list.
  tui::set_allocation_failure(1, true);
  EXPECT_EQ(tui::build_display_list(doc, &list), 5);
  tui::set_allocation_failure(-1);
  EXPECT_GT(list.count, 0u);
  EXPECT_LT(list.count, full + 1);
  ASSERT_EQ(tui::build_display_list(doc, &list), 0);
  EXPECT_EQ(list.count, full);
  tui::set_allocation_failure(0, true);
  tui_rect damage{};
  tui_rect* bounds = nullptr;
  EXPECT_EQ(tui::display_list_diff(&list, &list, &damage, &bounds), 0);  // no bounds arrays: full repaint
  tui::set_allocation_failure(-1);
  EXPECT_EQ(bounds, nullptr);
}

tui::DisplayItem rect_item(float x, float y, float w, float h, std::uint32_t c) {
  // Clearing the whole item also zeroes members that are not set below, such as the radii, so
  // leftover bytes cannot make two like items differ.
  tui::DisplayItem it;
  std::memset(&it, 0, sizeof it);
  it.kind = tui::DL_RECT;
  it.rect.bounds = tui::ItemBounds{x, y, w, h};
  it.rect.colour = c;
  return it;
}

tui::DisplayItem bare(std::uint8_t kind) {
  tui::DisplayItem it;
  std::memset(&it, 0, sizeof it);
  it.kind = kind;
  return it;
}

// The appended slot is overwritten with the whole item, payload included. The caller owns the
// returned list and must pass it to display_list_free.
tui::DisplayList make(std::vector<tui::DisplayItem> items) {
  tui::DisplayList l{};
  for (const auto& it : items) *tui::display_list_append(&l, it.kind) = it;
  return l;
}

TEST(DisplayListDiff, OneChangedColourDamagesThatRectangleGrownByOne) {
  tui::DisplayItem clip = bare(tui::DL_PUSH_CLIP);
  clip.clip.bounds = tui::ItemBounds{0, 0, 100, 100};
  // The rectangle at x 200 lies outside the 100 px clip, yet its grown right edge, 200 + 5 + 1 =
  // 206, still counts in the clip's bounds below: they are not cut to the clip.
  tui::DisplayList a = make({clip, rect_item(10, 10, 20, 20, 0xFF000000), rect_item(200, 0, 5, 5, 1),
                              bare(tui::DL_POP_CLIP)});
  tui::DisplayList b = make({clip, rect_item(10, 10, 20, 20, 0xFF0000FF), rect_item(200, 0, 5, 5, 1),
                              bare(tui::DL_POP_CLIP)});
  tui_rect damage{};
  tui_rect* bounds = nullptr;
  ASSERT_EQ(tui::display_list_diff(&a, &b, &damage, &bounds), 1);
  EXPECT_FLOAT_EQ(damage.x, 9);
  EXPECT_FLOAT_EQ(damage.y, 9);
  EXPECT_FLOAT_EQ(damage.width, 22);
  EXPECT_FLOAT_EQ(damage.height, 22);
  ASSERT_NE(bounds, nullptr);
  // The clip's push and pop cover everything inside it, though they did not change.
  EXPECT_FLOAT_EQ(bounds[0].x, 9);
  EXPECT_FLOAT_EQ(bounds[0].width, 206 - 9);
  EXPECT_FLOAT_EQ(bounds[3].width, bounds[0].width);
  // The bounds array comes from the library's allocator and belongs to the caller.
  tui::mem_free(bounds);
  tui::display_list_free(&a);
  tui::display_list_free(&b);
}

TEST(DisplayListDiff, LengthOrKindChangesNeedAFullRepaint) {
  tui::DisplayList a = make({rect_item(0, 0, 1, 1, 1)});
  tui::DisplayList b = make({rect_item(0, 0, 1, 1, 1), rect_item(0, 0, 1, 1, 1)});
  tui::DisplayList c = make({bare(tui::DL_POP_CLIP)});
  tui::DisplayList empty{};
  tui_rect damage{};
  tui_rect* bounds = nullptr;
  EXPECT_EQ(tui::display_list_diff(&a, &b, &damage, &bounds), 0);
  EXPECT_EQ(tui::display_list_diff(&a, &c, &damage, &bounds), 0);
  // A result of 1 with zero-width damage means there is nothing to repaint, whereas 0 asks for a
  // full repaint.
  EXPECT_EQ(tui::display_list_diff(&empty, &empty, &damage, &bounds), 1);
  EXPECT_EQ(tui::display_list_diff(&a, &a, &damage, &bounds), 1);
  EXPECT_FLOAT_EQ(damage.width, 0);
  tui::mem_free(bounds);
  tui::display_list_free(&a);
  tui::display_list_free(&b);
  tui::display_list_free(&c);
}

TEST(DisplayListDiff, BoundsFollowTransforms) {
  tui::DisplayItem t = bare(tui::DL_PUSH_TRANSFORM);
  const float m[6] = {2, 0, 0, 2, 10, 0};
  std::memcpy(t.transform.m, m, sizeof m);
  tui::DisplayList a = make({t, rect_item(0, 0, 5, 5, 1), bare(tui::DL_POP_TRANSFORM), rect_item(0, 0, 5, 5, 1)});
  // display_item_bounds writes one rectangle per item, so the output needs room for a.count
  // entries.
  std::vector<tui_rect> out(a.count);
  tui::display_item_bounds(&a, out.data());
  // Scaled by 2 and moved by 10, the span 0 to 5 becomes 10 to 20; growing it by 1 gives x 9 and
  // width 12. The pop reports the same width, as it covers the contents of its group.
  EXPECT_FLOAT_EQ(out[1].x, 9);
  EXPECT_FLOAT_EQ(out[1].width, 12);
  EXPECT_FLOAT_EQ(out[2].width, 12);
  EXPECT_FLOAT_EQ(out[3].x, -1);  // the matrix is restored after the pop
  tui::display_list_free(&a);
}

TEST(PixelSnapping, ScaleOneAndAHalfRoundsEdgesAndWidthsToDevicePixels) {
  float r[4] = {1, 1, 10, 10};
  float w[4] = {1, 0, 1, 0.2f};
  const float m[6] = {1.5f, 0, 0, 1.5f, 0, 0};
  ASSERT_EQ(tui::snap_rect_to_pixels(r, w, m), 1);
  EXPECT_FLOAT_EQ(r[0], 2 / 1.5f);  // 1.5 -> 2 device px
  // The edges are rounded, not the width: the right one is at 11 * 1.5 = 16.5 and goes to 17,
  // which leaves 15 device pixels, or 10 units.
  EXPECT_FLOAT_EQ(r[2], 17 / 1.5f - 2 / 1.5f);
  EXPECT_FLOAT_EQ(w[0], 2 / 1.5f);
  EXPECT_FLOAT_EQ(w[1], 0);
  EXPECT_FLOAT_EQ(w[3], 1 / 1.5f);  // never thinner than one device pixel
}

TEST(PixelSnapping, RotationOrSkewLeavesTheRectangleAlone) {
  float r[4] = {1.2f, 1.2f, 3, 3};
  const float rotate[6] = {0, 1, -1, 0, 0, 0};
  // An off-diagonal matrix returns 0 and must leave r untouched; the flip below starts from the
  // same 1.2. Border widths are optional, so null is accepted.
  EXPECT_EQ(tui::snap_rect_to_pixels(r, nullptr, rotate), 0);
  EXPECT_FLOAT_EQ(r[0], 1.2f);
  const float flip[6] = {-1, 0, 0, 1, 100, 0};
  ASSERT_EQ(tui::snap_rect_to_pixels(r, nullptr, flip), 1);
  EXPECT_FLOAT_EQ(r[0], 1);  // device edges 98.8 and 95.8 round to 99 and 96
  EXPECT_FLOAT_EQ(r[2], 3);
}

}  // namespace
