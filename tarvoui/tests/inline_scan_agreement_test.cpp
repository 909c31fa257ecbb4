// Intrinsic widths and line breaking cut text with one scanner: the max-content width is the
// widest line with room to spare, and the min-content width the widest line at width 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "inline_fixture.hpp"

namespace {

using tui_inline_test::LaidOut;

// The widest line of a block's text runs (lines told apart by their y).
float widest_line(const LaidOut& doc, const char* id) {
  std::map<float, std::pair<float, float>> lines;
  for (tui::Node* t = doc.find(id)->first_child; t; t = t->next_sibling) {
    const tui::LayoutBox* b = t->layout_box;
    if (t->kind != tui::NODE_TEXT || !b) continue;
    for (std::uint32_t i = 0; i < b->run_count; ++i) {
      const tui::LayoutRun& r = b->runs[i];
      auto [it, fresh] = lines.try_emplace(b->y + r.y, b->x + r.x, b->x + r.x + r.width);
      if (!fresh) {
        it->second.first = std::min(it->second.first, b->x + r.x);
        it->second.second = std::max(it->second.second, b->x + r.x + r.width);
      }
    }
  }
  float widest = 0;
  for (const auto& [y, extent] : lines) widest = std::max(widest, extent.second - extent.first);
  return widest;
}

TEST(InlineScanAgreement, IntrinsicWidthsAreTheWidestLines) {
  struct Row {
    const char* style;
    const char* text;
  };
  const Row rows[] = {
      {"", "ab cd"},
      {"", "ab   cd\tef"},
      {"", "\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97 ab"},  // ideographs break between each other
      {"", "ab\xE2\x80\x8B" "cd"},                      // a zero width space allows a break
      {"", "\xEC\x95\x88\xEB\x85\x95 \xED\x95\x98\xEC\x84\xB8\xEC\x9A\x94"},  // Hangul: at spaces only
      {"word-break:break-all", "abc def"},
      {"word-break:keep-all", "\xE4\xB8\xAD\xE6\x96\x87 \xE5\xAD\x97"},
      {"white-space:nowrap", "ab cd ef"},
      {"white-space:pre", "ab cd\nefgh"},
      {"white-space:pre-line", "ab   cd\nef"},
      {"", "\xD7\x90\xD7\x91 (\xD7\x92\xD7\x93) ab"},
  };
  for (const Row& row : rows) {
    const std::string style = row.style;
    const std::string html = "<div id=wide style='width:10000px;" + style + "'>" + row.text +
                             "</div><div id=narrow style='width:0;" + style + "'>" + row.text +
                             "</div><div><span id=fit style='display:inline-block;" + style + "'>" + row.text +
                             "</span></div>";
    LaidOut doc("", html);
    const tui::LayoutBox* fit = doc.find("fit")->layout_box;
    ASSERT_NE(fit, nullptr) << row.text;
    ASSERT_TRUE(fit->intrinsic_valid) << row.text;
    EXPECT_FLOAT_EQ(fit->intrinsic_max, widest_line(doc, "wide")) << row.style << " " << row.text;
    EXPECT_FLOAT_EQ(fit->intrinsic_min, widest_line(doc, "narrow")) << row.style << " " << row.text;
  }
}

}  // namespace
