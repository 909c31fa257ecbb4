// Block flow and floats, including where this layout deliberately differs from CSS.
#include <string>

#include "layout_fixture.hpp"

namespace tui_layout_test {
namespace {

using LayoutBlock = LayoutFixture;

TEST_F(LayoutBlock, HorizontalPlacementTable) {
  load(".p{width:500px;padding-left:7px}.c{width:300px;height:10px}"
       "#both{margin:0 auto}#left{margin-left:auto}#right_only{margin-right:auto}"
       "#rtl_auto{margin:0 auto}#wide{width:600px;margin:0 auto}#auto_w{width:auto;margin:0 auto;max-width:100px}",
       "<div class=\"p\"><div class=\"c\" id=\"both\"></div><div class=\"c\" id=\"left\"></div>"
       "<div class=\"c\" id=\"right_only\"></div><div class=\"c\" id=\"wide\"></div><div class=\"c\" id=\"auto_w\"></div></div>"
       "<div class=\"p\" dir=\"rtl\"><div class=\"c\" id=\"rtl\"></div><div class=\"c\" id=\"rtl_auto\"></div></div>");
  expect_rects({
                          {"both", 107, 0, 300, 10},
                          {"left", 207, 10, 300, 10},
                          {"right_only", 7, 20, 300, 10},
                          {"wide", 7, 30, 600, 10},      // no room: auto margins give nothing
                          {"auto_w", 7, 40, 100, 10},    // auto margins ignored with an auto width
                          {"rtl", 207, 50, 300, 10},     // right-to-left: the free space goes left
                          {"rtl_auto", 107, 60, 300, 10},
                      });
}

TEST_F(LayoutBlock, MarginsOfTheDialect) {
  // Sibling margins combine as max(m, t); a first child keeps its margin inside its parent;
  // an empty block's margins do not collapse through it; the last margin stays inside.
  load("#a{height:10px;margin-bottom:20px}#b{height:10px;margin-top:30px}"
       "#p{margin-top:8px}#c{height:10px;margin-top:12px;margin-bottom:6px}"
       "#e{margin:10px 0}#f{height:5px;margin-top:4px}#neg{height:5px;margin-top:-50px}",
       "<div id=\"a\"></div><div id=\"b\"></div><div id=\"p\"><div id=\"c\"></div></div>"
       "<div id=\"e\"></div><div id=\"f\"></div><div id=\"neg\"></div>");
  expect_rects({
                          {"a", 0, 0, 800, 10},
                          {"b", 0, 40, 800, 10},   // 30 apart, not 50
                          {"p", 0, 58, 800, 28},   // 12 + 10 + 6 inside
                          {"c", 0, 70, 800, 10},
                          {"e", 0, 96, 800, 0},
                          {"f", 0, 106, 800, 5},   // 10 above e and 10 below it: not collapsed through
                          {"neg", 0, 111, 800, 5}, // max(0, -50): a negative margin adds nothing
                      });
}

TEST_F(LayoutBlock, RelativeOffsets) {
  load("#p{width:200px;height:100px;padding:1px}.c{height:10px;position:relative}"
       "#lt{left:10px;top:5px}#rb{right:10px;bottom:5px}#both{left:3px;right:50px;top:10%}",
       "<div id=\"p\"><div class=\"c\" id=\"lt\"></div><div class=\"c\" id=\"rb\"></div><div class=\"c\" id=\"both\"></div></div>");
  expect_rects({
                          {"lt", 11, 6, 200, 10},
                          {"rb", -9, 6, 200, 10},
                          {"both", 4, 31, 200, 10},  // left wins over right; top against the height
                      });
}

TEST_F(LayoutBlock, FloatsAndBands) {
  load("#s{display:flow-root;width:500px;line-height:10px}"
       "#f{float:left;width:100px;height:50px}#o{overflow:hidden;height:20px}"
       "#g{float:right;width:450px;height:10px}#c{clear:both;height:5px;margin-top:7px}",
       "<div id=\"s\"><div id=\"f\"></div><div id=\"o\"></div><div id=\"g\"></div><div id=\"c\"></div></div>");
  expect_rects({
                          {"f", 0, 0, 100, 50},
                          {"o", 100, 0, 400, 20},   // a float context beside the float takes the rest
                          {"g", 50, 50, 450, 10},   // does not fit beside #f: moved to its bottom
                          {"c", 0, 67, 500, 5},     // clearance to 60, then its own margin on top
                          {"s", 0, 0, 500, 72},
                      });
}

TEST_F(LayoutBlock, ClearanceTable) {
  load("#s{display:flow-root;width:400px;padding:3px}#f{float:left;width:100px;height:50px}"
       "#r{float:right;width:100px;height:20px}.c{height:10px}#pos{clear:both;margin-top:6px}"
       "#neg{clear:left;margin-top:-20px}#right{clear:right;margin-top:4px}",
       "<div id=\"s\"><div id=\"f\"></div><div id=\"r\"></div><div class=\"c\" id=\"pos\"></div></div>"
       "<div id=\"t\" style=\"display:flow-root;width:400px\"><div id=\"f2\" style=\"float:left;width:10px;height:50px\">"
       "</div><div class=\"c\" id=\"neg\"></div></div>"
       "<div id=\"u\" style=\"display:flow-root;width:400px\"><div style=\"float:left;width:10px;height:50px\"></div>"
       "<div style=\"float:right;width:10px;height:30px\"></div><div class=\"c\" id=\"right\"></div></div>");
  // Clearance moves to the float bottom, then the block's own top margin adds (negative: 0).
  expect_rects({
                          {"pos", 3, 3 + 50 + 6, 400, 10},
                          {"neg", 0, 72 + 50, 400, 10},       // #s ends at 72
                          {"right", 0, 132 + 30 + 4, 400, 10},  // #t ends at 132
                      });
}

TEST_F(LayoutBlock, FloatContextContainsItsFloats) {
  load("#s{display:flow-root;width:300px}#n{width:300px}#f{float:left;width:50px;height:80px}"
       "#g{float:left;width:50px;height:40px}#after{height:10px;padding:1px}",
       "<div id=\"s\"><div id=\"f\"></div></div><div id=\"n\"><div id=\"g\"></div></div><div id=\"after\"></div>");
  expect_rects({
                          {"s", 0, 0, 300, 80},
                          {"n", 0, 80, 300, 0},     // not a float context: its float sticks out
                          {"g", 0, 80, 50, 40},
                      });
  EXPECT_FLOAT_EQ(rect("after").y, 80);
}

TEST_F(LayoutBlock, InlineContentOfANestedBlockFlowsRoundTheParentsFloats) {
  load("#s{display:flow-root;width:300px;line-height:10px}#f{float:left;width:100px;height:20px}"
       "#inner{padding:0 10px}.ib{display:inline-block}",
       "<div id=\"s\"><div id=\"f\"></div><div id=\"inner\"><span class=\"ib\" id=\"a\">aaaaaaaaaaaaaaa</span> "
       "<span class=\"ib\" id=\"b\">bbbbbbbbbbbbbbb</span> <span class=\"ib\" id=\"c\">cccccccccccccc</span></div></div>");
  // #inner starts at x 0 beside the float; its lines start right of the float while beside it.
  expect_rects({
                          {"inner", 0, 0, 300, 30},
                          {"a", 100, 0, 150, 10},
                          {"b", 100, 10, 150, 10},
                          {"c", 10, 20, 140, 10},  // below the float: the full line width
                      });
}

TEST_F(LayoutBlock, SixtyFifthFloatIsIgnoredByLaterContent) {
  std::string html = "<div id=\"s\">";
  for (int i = 0; i < 64; ++i) html += "<div class=\"f\"></div>";
  html += "<div class=\"f\" id=\"last\"></div><div id=\"o\"></div></div>";
  load("#s{display:flow-root;width:700px}.f{float:left;width:10px;height:10px}#last{height:30px}"
       "#o{overflow:hidden;height:5px}#s>div:nth-child(n){}",
       html);
  // 64 recorded floats fill 640 px of the first band; the 65th sits beside them unrecorded.
  expect_rects({{"last", 640, 0, 10, 30}, {"o", 640, 0, 60, 5}});
  // Only recorded floats are contained, so the context ends below the 64 small ones.
  EXPECT_FLOAT_EQ(rect("s").height, 10);
}

TEST_F(LayoutBlock, RelayoutKeepsFloatsOfCleanSiblings) {
  load("#s{display:flow-root;width:300px;line-height:10px}#wrap{padding:0}#f{float:left;width:100px;height:30px}"
       "#o{overflow:hidden;height:10px}p{margin:0}",
       "<div id=\"s\"><div id=\"wrap\"><div id=\"f\"></div></div><p id=\"t\">x</p><div id=\"o\"></div></div>");
  const tui_rect first = rect("o");
  EXPECT_FLOAT_EQ(first.x, 100);
  tui_set_text_content(by_id("t"), "yy", 2);
  layout();
  const tui_rect second = rect("o");
  EXPECT_FLOAT_EQ(second.x, first.x);
  EXPECT_FLOAT_EQ(second.width, first.width);
}

TEST(LayoutFloatBand, BandTable) {
  tui::FloatContext fc{};
  fc.floats[0] = {0, 0, 100, 50, 0};
  fc.floats[1] = {400, 10, 100, 20, 1};
  fc.floats[2] = {0, 60, 450, 10, 0};
  fc.count = 3;
  struct Case {
    float y, height, want_left, want_right;
  } cases[] = {
      {0, 5, 100, 500},      // only the left float
      {15, 5, 100, 400},     // both
      {30, 20, 100, 500},    // the right float ends at 30: its span is half-open
      {50, 10, 0, 500},      // between floats
      {60, 1, 450, 500},
      {55, 10, 450, 500},
  };
  for (const Case& c : cases) {
    float l = 0;
    float r = 0;
    tui::float_band(&fc, c.y, c.height, 0, 500, &l, &r);
    EXPECT_FLOAT_EQ(l, c.want_left) << c.y;
    EXPECT_FLOAT_EQ(r, c.want_right) << c.y;
  }
  float l = 0;
  float r = 0;
  tui::float_band(&fc, 60, 1, 0, 300, &l, &r);  // narrower than the float: an empty band
  EXPECT_FLOAT_EQ(l, 450);
  EXPECT_FLOAT_EQ(r, 450);
  EXPECT_FLOAT_EQ(tui::float_clear_bottom(&fc, tui::KW_LEFT), 70);
  EXPECT_FLOAT_EQ(tui::float_clear_bottom(&fc, tui::KW_RIGHT), 30);
  EXPECT_FLOAT_EQ(tui::float_clear_bottom(&fc, tui::KW_BOTH), 70);
  tui::FloatContext empty{};
  EXPECT_LE(tui::float_clear_bottom(&empty, tui::KW_BOTH), -1e29f);
}

}  // namespace
}  // namespace tui_layout_test
