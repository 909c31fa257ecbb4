// Text of form controls: alignment, the visible end of right-to-left inputs, select ellipsis,
// text-area wrapping and the prefix fitting under it.
#include <gtest/gtest.h>

#include <string>

#include "inline_fixture.hpp"
#include "dom/dom.hpp"
#include "layout/edit_scroll.hpp"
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

// "text@x,y" per run of a control laid out by the whole pass, positions relative to its box.
std::string control_runs(const tui::Node* e) {
  const tui::LayoutBox* b = e->layout_box;
  if (!b || !b->text) return "no control text";
  std::string out;
  for (std::uint32_t i = 0; i < b->run_count; ++i) {
    const tui::LayoutRun& r = b->runs[i];
    if (!out.empty()) out += "|";
    out += std::string(b->text + r.start, r.length) + "@" + std::to_string(static_cast<int>(r.x)) + "," +
           std::to_string(static_cast<int>(r.y));
  }
  return out;
}

void relayout(LaidOut& doc, tui::Node* e) {
  tui::node_invalidate(e, tui::DIRTY_LAYOUT);
  tui_document* d = tui_host_document(doc.host);
  const tui::TextMeasurer m = tui_layout_test::box_measurer();
  tui::document_layout(d, d->viewport_width, d->viewport_height, &m);
}

const char* const PASS_CSS = "input,select,textarea{border:2px solid;padding:0 1px;display:block}";

// The pass lays out the shown text of every kind of control that has one, centred in a taller
// single-line control; other input kinds and plain elements get none.
TEST(InlineControlText, ThePassLaysOutControlText) {
  struct Row {
    const char* html;
    const char* runs;  // "" when the control has no text of its own
    float height;
  };
  const Row rows[] = {
      {"<input id=c value=abc style='width:100px'>", "abc@3,2", 14},
      {"<input id=c value=abc style='width:100px;height:30px'>", "abc@3,12", 34},
      {"<input id=c type=button value=go style='width:60px;height:20px;text-align:center'>", "go@23,7", 24},
      {"<input id=c type=submit value=go style='width:60px'>", "go@23,2", 14},
      {"<select id=c style='width:80px;height:20px'><option>ab</option><option selected>cde</option></select>", "cde@3,7", 24},
      {"<textarea id=c style='width:50px;height:40px'>ab cd ef</textarea>", "ab cd @3,2|ef@3,12", 44},
      {"<input id=c placeholder=hint style='width:100px'>", "hint@3,2", 14},
      {"<input id=c type=checkbox style='width:10px;height:10px'>", "", 10},
      {"<button id=c style='width:60px'>go</button>", "", 16},
  };
  for (const Row& row : rows) {
    LaidOut doc(PASS_CSS, row.html);
    const tui::Node* e = doc.find("c");
    ASSERT_NE(e, nullptr) << row.html;
    EXPECT_EQ(*row.runs ? control_runs(e) : std::string(e->layout_box->text ? "text" : ""), row.runs) << row.html;
    EXPECT_FLOAT_EQ(e->layout_box->height, row.height) << row.html;
  }
}

// The edit scroll moves the laid-out text at once; the next layout keeps it inside the text.
TEST(InlineControlText, EditScrollShiftsTheTextAndLayoutClampsIt) {
  struct Row {
    const char* html;
    tui::EditScroll set;
    const char* runs_at_once;
    tui::EditScroll after_layout;
    const char* runs_after_layout;
  };
  const Row rows[] = {
      // An overlong single line keeps its offset; one that fits goes back to 0.
      {"<input id=c value=abcdefgh style='width:50px'>", {20, 0}, "abcdefgh@-17,2", {20, 0}, "abcdefgh@-17,2"},
      {"<input id=c value=ab style='width:50px'>", {20, 0}, "ab@-17,2", {0, 0}, "ab@3,2"},
      // A text area without wrapping scrolls at most to its widest line + 1.
      {"<textarea id=c style='width:50px;height:10px;white-space:pre'>abcdefgh</textarea>", {100, 0},
       "abcdefgh@-97,2", {31, 0}, "abcdefgh@-28,2"},
      {"<textarea id=c style='width:50px;height:10px;white-space:pre;direction:rtl'>abcdefgh</textarea>",
       {-100, 0}, "abcdefgh@73,2", {-31, 0}, "abcdefgh@4,2"},
      // Vertically no further than the text below the content height; auto height, none.
      {"<textarea id=c style='width:50px;height:20px'>a\nb\nc\nd</textarea>", {0, 50}, "a@3,-48|b@3,-38|c@3,-28|d@3,-18",
       {0, 20}, "a@3,-18|b@3,-8|c@3,2|d@3,12"},
      {"<textarea id=c style='width:50px'>a\nb</textarea>", {0, 10}, "a@3,-8|b@3,2", {0, 0}, "a@3,2|b@3,12"},
  };
  for (const Row& row : rows) {
    LaidOut doc(PASS_CSS, row.html);
    tui::Node* e = doc.find("c");
    ASSERT_NE(e, nullptr) << row.html;
    tui::set_control_edit_scroll(e, row.set);
    EXPECT_EQ(control_runs(e), row.runs_at_once) << row.html;
    relayout(doc, e);
    const tui::EditScroll got = tui::control_edit_scroll(e);
    EXPECT_FLOAT_EQ(got.x, row.after_layout.x) << row.html;
    EXPECT_FLOAT_EQ(got.y, row.after_layout.y) << row.html;
    EXPECT_EQ(control_runs(e), row.runs_after_layout) << row.html;
  }
}

}  // namespace
