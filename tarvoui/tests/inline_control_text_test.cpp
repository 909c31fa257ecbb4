// Text of form controls: alignment, the visible end of right-to-left inputs, select ellipsis,
// text-area wrapping and the prefix fitting under it.
#include <gtest/gtest.h>

#include <string>

#include "inline_fixture.hpp"
#include "layout/inline/control_text.hpp"

namespace {

using tui_inline_test::LaidOut;

struct Control {
  LaidOut doc;
  tui::LayoutContext layout{};
  tui::Node* element;
  Control(const std::string& css, const std::string& html, const char* id) : doc(css, html), element(doc.find(id)) {
    layout.document = tui_host_document(doc.host);
    layout.measurer = tui_layout_test::box_measurer();
  }
  float lay_out(const std::string& text, float width) {
    return tui::layout_control_text_shown(&layout, element, width, text.data(), static_cast<std::uint32_t>(text.size()),
                                          false);
  }
  // "text@x,y" per run, with the right-to-left flag as "<".
  std::string runs() const {
    const tui::LayoutBox* b = element->layout_box;
    std::string out;
    for (std::uint32_t i = 0; i < b->run_count; ++i) {
      const tui::LayoutRun& r = b->runs[i];
      if (!out.empty()) out += "|";
      out += std::string(b->text + r.start, r.length) + (r.rtl ? "<" : "") + "@" +
             std::to_string(static_cast<int>(r.x)) + "," + std::to_string(static_cast<int>(r.y));
    }
    return out;
  }
};

const char* const CONTROL_CSS = "input,select,textarea{border:0;padding:0;display:block}";

TEST(InlineControlText, RightToLeftInputShowsTheEndOfAnOverlongValue) {
  Control c(CONTROL_CSS, "<input id=i style='direction:rtl'>", "i");
  ASSERT_NE(c.element, nullptr);
  EXPECT_FLOAT_EQ(c.lay_out("abcdefgh", 50), 10);
  EXPECT_EQ(c.runs(), "abcdefgh@-30,0");
  c.lay_out("abc", 50);  // fits: start alignment is the right edge
  EXPECT_EQ(c.runs(), "abc@20,0");
}

TEST(InlineControlText, AlignmentAndMixedDirections) {
  Control c(CONTROL_CSS, "<input id=i style='text-align:center'>", "i");
  c.lay_out("ab \xD7\x90\xD7\x91", 100);
  EXPECT_EQ(c.runs(), "ab @25,0|\xD7\x90\xD7\x91<@55,0");
}

TEST(InlineControlText, NarrowSelectEndsInEllipsis) {
  Control c(CONTROL_CSS, "<select id=s style='text-overflow:ellipsis'></select>", "s");
  ASSERT_NE(c.element, nullptr);
  c.lay_out("abc defgh", 60);  // 20 px go to the arrow: 40 px, "abc" and the ellipsis
  EXPECT_EQ(c.runs(), "abc\xE2\x80\xA6@0,0");
}

TEST(InlineControlText, TextAreaWrapsWordsAndSplitsLongOnes) {
  Control c(CONTROL_CSS, "<textarea id=t style='overflow-wrap:break-word'></textarea>", "t");
  ASSERT_NE(c.element, nullptr);
  EXPECT_FLOAT_EQ(c.lay_out("aa bb cc\nabcdefgh", 50), 40);
  EXPECT_EQ(c.runs(), "aa bb @0,0|cc@0,10|abcde@0,20|fgh@0,30");
  Control n(CONTROL_CSS, "<textarea id=t style='white-space:pre'></textarea>", "t");
  EXPECT_FLOAT_EQ(n.lay_out("aa bb cc\nd", 30), 20);
  EXPECT_EQ(n.runs(), "aa bb cc@0,0|d@0,10");
  EXPECT_GE(n.element->layout_box->content_width, 81);  // widest line + 1 when not wrapping
}

TEST(InlineControlText, ShownTextComesFromTheControl) {
  Control c(CONTROL_CSS, "<select id=s><option>two</option></select>", "s");
  EXPECT_FLOAT_EQ(tui::layout_control_text(&c.layout, c.element, 100), 10);
  EXPECT_EQ(c.runs(), "two@0,0");
  Control p(CONTROL_CSS, "<input id=i placeholder=hint>", "i");
  tui::layout_control_text(&p.layout, p.element, 100);
  EXPECT_EQ(p.runs(), "hint@0,0");
  EXPECT_EQ(p.element->layout_box->placeholder, 1);
}

TEST(InlineControlText, FitTextPrefix) {
  Control c(CONTROL_CSS, "<input id=i>", "i");
  const tui::ComputedStyle* s = c.element->computed_style;
  const std::string han = "\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97";  // three ideographs
  EXPECT_EQ(tui::fit_text_prefix(&c.layout, s, han.data(), 0, 9, 25, tui::KW_NORMAL, false, false), 6u);
  EXPECT_EQ(tui::fit_text_prefix(&c.layout, s, han.data(), 0, 9, 25, tui::KW_KEEP_ALL, false, false), 0u);
  EXPECT_EQ(tui::fit_text_prefix(&c.layout, s, han.data(), 0, 9, 25, tui::KW_KEEP_ALL, false, true), 9u);
  EXPECT_EQ(tui::fit_text_prefix(&c.layout, s, "abcdef", 0, 6, 35, tui::KW_NORMAL, false, false), 0u);
  EXPECT_EQ(tui::fit_text_prefix(&c.layout, s, "abcdef", 0, 6, 35, tui::KW_NORMAL, true, false), 3u);
  EXPECT_EQ(tui::fit_text_prefix(&c.layout, s, "abcdef", 0, 6, 35, tui::KW_BREAK_ALL, false, false), 3u);
  EXPECT_EQ(tui::fit_text_prefix(&c.layout, s, "abe\xCC\x81" "f", 0, 6, 35, tui::KW_NORMAL, true, false), 2u);
}

}  // namespace
