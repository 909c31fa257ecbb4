// Values where the dialect's layout deliberately differs from CSS (and so from Chromium): each
// row asserts the dialect's own rectangle.
#include <gtest/gtest.h>

#include "inline_fixture.hpp"

namespace {

using tui_inline_test::LaidOut;

struct Row {
  const char* what;
  const char* html;
  const char* id;
  tui_rect want;
};

TEST(LayoutDialectValues, RectanglesAsTheDialectHasThem) {
  const Row rows[] = {
      // Reversed wrapping rows are broken into lines after the items were reversed: c and b
      // share the first line (CSS breaks a, b | c and reverses each line).
      {"reversed flex lines", "<div style='display:flex;flex-wrap:wrap;flex-direction:row-reverse;width:100px'>"
       "<div id=a style='width:60px;height:10px;flex-shrink:0'></div><div id=b style='width:30px;height:10px;"
       "flex-shrink:0'></div><div id=c style='width:50px;height:10px;flex-shrink:0'></div></div>", "c", {20, 0, 50, 10}},
      {"reversed flex lines", "<div style='display:flex;flex-wrap:wrap;flex-direction:row-reverse;width:100px'>"
       "<div id=a style='width:60px;height:10px;flex-shrink:0'></div><div id=b style='width:30px;height:10px;"
       "flex-shrink:0'></div><div id=c style='width:50px;height:10px;flex-shrink:0'></div></div>", "a", {40, 10, 60, 10}},
      // A line is as tall as the largest ascent plus the largest descent of its items, the
      // block's own line height at least.
      {"line height from the items", "<div id=p style='line-height:10px'>a<span style='font-size:20px;"
       "line-height:30px'>b</span></div>", "p", {0, 0, 300, 30}},
      {"line height from the items", "<div id=p style='line-height:20px'>a<span style='line-height:4px'>b</span></div>",
       "p", {0, 0, 300, 20}},
      // start and end follow the line's first item, not the paragraph: a line of a right-to-left
      // paragraph that opens with a Latin word starts at the left (CSS: at the right).
      {"start of a line opening with a Latin word", "<div style='width:100px;direction:rtl;text-align:start'>"
       "<span id=s>ab \u05D0\u05D1</span></div>", "s", {0, 0, 50, 10}},
      {"end of a line opening with a Latin word", "<div style='width:100px;direction:rtl;text-align:end'>"
       "<span id=s>ab \u05D0\u05D1</span></div>", "s", {50, 0, 50, 10}},
      // A line of only Arabic runs right to left in a left-to-right paragraph: it starts at the
      // right, and when too wide its end stays visible.
      {"start of an Arabic line", "<div style='width:100px'><span id=a>\u0645\u0631\u062D\u0628\u0627</span></div>",
       "a", {50, 0, 50, 10}},
      {"end of an Arabic line", "<div style='width:100px;text-align:end'><span id=a>\u0645\u0631\u062D\u0628\u0627"
       "</span></div>", "a", {0, 0, 50, 10}},
      {"Arabic line wider than the block", "<div style='width:30px'><span id=a>\u0645\u0631\u062D\u0628\u0627"
       "</span></div>", "a", {-20, 0, 50, 10}},
      // Without bidi every line runs left to right.
      {"start and end without bidi", "<div style='width:100px;text-align:end'><span id=n>ab cd</span></div>", "n",
       {50, 0, 50, 10}},
      // A box that avoids floats takes the band free at its top, whatever the floats below.
      {"band at the top", "<div style='width:200px;display:flow-root'><div style='float:left;width:150px;height:10px'>"
       "</div><div style='float:right;width:100px;height:20px'></div><div id=b style='overflow:hidden;height:30px'>"
       "</div></div>", "b", {150, 0, 50, 30}},
  };
  for (const Row& row : rows) {
    LaidOut doc("", row.html);
    ASSERT_TRUE(doc.rects.count(row.id)) << row.what;
    const tui_rect got = doc.rects.at(row.id);
    EXPECT_FLOAT_EQ(got.x, row.want.x) << row.what;
    EXPECT_FLOAT_EQ(got.y, row.want.y) << row.what;
    EXPECT_FLOAT_EQ(got.width, row.want.width) << row.what;
    EXPECT_FLOAT_EQ(got.height, row.want.height) << row.what;
  }
}

}  // namespace
