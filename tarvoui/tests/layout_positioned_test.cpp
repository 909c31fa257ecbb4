// Absolutely, fixed and sticky positioned boxes.
#include "layout_fixture.hpp"

namespace tui_layout_test {
namespace {

using LayoutPositioned = LayoutFixture;

TEST_F(LayoutPositioned, InsetTable) {
  // The insets count from the padding box, which starts at (5, 5) and is 190 by 90. For #br that
  // gives x = 195 - 5 - 1 - 20 = 169 and y = 95 - 5 - 1 - 10 = 79, the margin being inside the
  // inset. Percentages use the same box: 5 + 19 = 24 and 5 + 45 = 50.
  load("#cb{position:relative;width:190px;height:90px;border:5px solid black;line-height:10px}"
       "div>div{position:absolute}"
       "#lr{left:10px;right:10px;top:0;height:10px}"
       "#r0{right:0;top:20px}"
       "#tb{top:10px;bottom:10px;left:0;width:5px}"
       "#br{right:5px;bottom:5px;width:20px;height:10px;margin:1px}"
       "#pct{left:10%;top:50%;width:10px;height:10px}"
       "#none{margin:3px;width:4px;height:4px}",
       "<div id=\"cb\"><div id=\"lr\"></div><div id=\"r0\">ab cd</div><div id=\"tb\"></div><div id=\"br\"></div>"
       "<div id=\"pct\"></div><div id=\"none\"></div></div>");
  expect_rects({
                          {"lr", 15, 5, 170, 10},   // 200 wide with 5 px borders: 170 at x 15
                          {"r0", 145, 25, 50, 10},  // shrinks to its content, touching the right padding edge
                          {"tb", 5, 15, 5, 70},
                          {"br", 169, 79, 20, 10},
                          {"pct", 24, 50, 10, 10},
                          {"none", 3, 3, 4, 4},     // all insets auto: the parent's border corner plus margins
                      });
}

TEST_F(LayoutPositioned, OverConstrainedInsetsGiveAnEmptyBoxNotAStretchedOne) {
  load("#cb{position:relative;width:100px;height:50px}#a{position:absolute;left:80px;right:80px;top:60px;bottom:60px}",
       "<div id=\"cb\"><div id=\"a\">some text</div></div>");
  // The insets leave 100 - 160 = -60 for the width, which is held at 0. The left and top insets
  // still place the corner, and the text does not widen the box.
  expect_rects({{"a", 80, 60, 0, 0}});
}

TEST_F(LayoutPositioned, RightToLeftContainingBlock) {
  // With its padding the container is 314 wide. The right inset gives 314 - 20 - 50 = 244, while
  // the box without insets ends at the content edge, 307 - 50 = 257.
  load("#cb{position:relative;width:300px;height:100px;padding:0 7px}"
       "#both{position:absolute;left:10px;right:20px;width:50px;top:0;height:10px}"
       "#static{position:absolute;width:50px;height:10px}",
       "<div id=\"cb\" dir=\"rtl\"><div id=\"both\"></div><div id=\"static\"></div></div>");
  expect_rects({
                          {"both", 244, 0, 50, 10},    // over-constrained: right wins in right-to-left
                          {"static", 257, 0, 50, 10},  // top-right content corner of the parent
                      });
}

TEST_F(LayoutPositioned, AbsoluteInsideStaticDescendants) {
  load("#cb{position:relative;width:300px;height:200px;border:3px solid black}#s{padding:7px}"
       "#a{position:absolute;left:20px;top:30px;width:100px;height:100px;border:2px solid black}"
       "#b{position:absolute;right:5px;bottom:5px;width:10px;height:10px}",
       "<div id=\"cb\"><div id=\"s\"><div id=\"a\"><div id=\"b\"></div></div></div></div>");
  // #s is not positioned, so its 7 px padding plays no part: #a sits at 3 + 20 and 3 + 30 from
  // #cb. In turn #b is placed from #a, whose padding box ends at 125 and 135, hence 110 and 120.
  expect_rects({{"a", 23, 33, 104, 104}, {"b", 110, 120, 10, 10}});
}

TEST_F(LayoutPositioned, FixedUsesTheViewportAndIgnoresScroll) {
  // The viewport size is set ahead of load because the fixed box is placed from it: 400 - 10 - 30
  // = 360 and 300 - 20 - 40 = 240.
  width = 400;
  height = 300;
  load("#sc{overflow:auto;height:100px;margin-top:20px;padding:1px}#in{height:500px}"
       "#f{position:fixed;right:10px;bottom:20px;width:30px;height:40px}",
       "<div id=\"sc\"><div id=\"in\"><div id=\"f\"></div></div></div>");
  tui::Node* sc = by_id("sc");
  sc->scroll_y = 30;
  tui::Node* f = by_id("f");
  float sx = 0;
  float sy = 0;
  tui::fixed_scroll_offset(f, &sx, &sy);
  EXPECT_FLOAT_EQ(sx, 0);
  EXPECT_FLOAT_EQ(sy, 30);
  // sy still holds 30 from the call before, so a 0 here proves that the outputs are written for a
  // box that is not fixed as well.
  tui::fixed_scroll_offset(by_id("in"), &sx, &sy);
  EXPECT_FLOAT_EQ(sy, 0);  // not fixed
  // The element rectangle agrees with the painted box: a fixed box stays put on screen however far
  // its scrolled ancestor has moved.
  for (const float scroll : {0.0f, 30.0f, 75.0f}) {
    sc->scroll_y = scroll;
    const tui_rect r = rect("f");
    EXPECT_FLOAT_EQ(r.x, 360) << scroll;
    EXPECT_FLOAT_EQ(r.y, 240) << scroll;
    EXPECT_FLOAT_EQ(r.width, 30) << scroll;
  }
}

TEST_F(LayoutPositioned, StickyTable) {
  // The header can go no lower than the section's content bottom, which lies at 2 + 150 - scroll;
  // the bottom padding is not available to it. Less its own 20 px, its top is at most 132 -
  // scroll: 2 at 130, -8 at 140 and -68 at 200.
  load("#sc{overflow:auto;height:100px;border-top:2px solid black}"
       "#sec{height:150px;padding-bottom:10px}#h{position:sticky;top:0;height:20px}"
       "#b{position:sticky;bottom:0;height:10px}#rest{height:300px}",
       "<div id=\"sc\"><div id=\"sec\"><div id=\"h\"></div><div id=\"b\"></div></div><div id=\"rest\"></div></div>");
  tui::Node* sc = by_id("sc");
  struct Case {
    float scroll, header_y;
  } cases[] = {
      {0, 2},      // in place
      {50, 2},     // held at the container's top
      {130, 2},    // its bottom meets the section's bottom content edge
      {140, -8},   // pushed up from here on
      {200, -68},
  };
  for (const Case& c : cases) {
    sc->scroll_y = c.scroll;
    EXPECT_FLOAT_EQ(rect("h").y, c.header_y) << c.scroll;
    float dx = 0;
    float dy = 0;
    tui::sticky_offset(by_id("b"), &dx, &dy);
    EXPECT_FLOAT_EQ(dy, 0) << "a bottom-only sticky box never moves";
  }
}

TEST_F(LayoutPositioned, NodesWithoutBoxesHaveEmptyRectangles) {
  // The inner div is not hidden itself, but below a display:none parent it gets no box either, so
  // both levels are checked.
  load("#n{display:none}", "<div id=\"n\"><div id=\"in\"></div></div>");
  const tui_rect a = rect("n");
  const tui_rect b = rect("in");
  EXPECT_EQ(a.width + a.height + a.x + a.y, 0);
  EXPECT_EQ(b.width + b.height + b.x + b.y, 0);
  // The public call has to give the same empty answer as the fixture's helper for a node without a
  // box.
  const tui_rect via_api = tui_element_rect(by_id("in"));
  EXPECT_EQ(via_api.width, 0);
}

}  // namespace
}  // namespace tui_layout_test
