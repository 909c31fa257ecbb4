// Inline layout edge cases, laid out with the box measurer (every code point 1 em = 10 px).
#include <gtest/gtest.h>

#include <string>

#include "inline_fixture.hpp"
#include "layout/inline/inline_items.hpp"

namespace {

using tui_inline_test::LaidOut;

TEST(InlineEdge, TextTransformKeepsByteLengths) {
  struct Row {
    std::uint8_t keyword;
    const char* in;
    const char* out;
  } rows[] = {
      {tui::KW_UPPERCASE, "caf\xC3\xA9 stra\xC3\x9F" "e", "CAF\xC3\x89 STRA\xC3\x9F" "E"},  // é up, ß stays
      {tui::KW_UPPERCASE, "\xC3\xB7\xC3\xBF", "\xC3\xB7\xC3\xBF"},  // ÷ and ÿ stay
      {tui::KW_LOWERCASE, "\xC3\x89T\xC3\x89 \xC3\x97", "\xC3\xA9t\xC3\xA9 \xC3\x97"},
      {tui::KW_CAPITALIZE, "ab cd-ef\tgh \xC3\xA9x z\xC3\xA9", "Ab Cd-Ef\tGh \xC3\x89x Z\xC3\xA9"},
      {tui::KW_CAPITALIZE, "\xD7\x90" "ab", "\xD7\x90" "ab"},  // a non-ASCII letter ends the word start
  };
  for (const auto& r : rows) {
    std::string s = r.in;
    tui::transform_text_bytes(s.data(), static_cast<std::uint32_t>(s.size()), r.keyword);
    EXPECT_EQ(s, r.out) << r.in;
  }
  LaidOut d("", "<div id=a style='text-transform:uppercase'>\xC3\xA9t\xC3\xA9 stra\xC3\x9F" "e</div>");
  EXPECT_EQ(d.runs("a"), "\xC3\x89T\xC3\x89 STRA\xC3\x9F" "E@0,0");
}

TEST(InlineEdge, CollapsedSpacesAndLeadingSpaceOfALine) {
  LaidOut d("", "<div id=a style='width:50px'>aa     bb   cccc</div>");
  // One space between aa and bb; the space before cccc hangs at the end of line 1.
  EXPECT_EQ(d.runs("a"), "aa     bb   @0,0|cccc@0,10");
  LaidOut c("", "<div id=a style='width:100px;text-align:right'>  aa   </div>");
  EXPECT_EQ(c.runs("a"), "  aa   @80,0");  // neither the leading nor the trailing space counts
}

TEST(InlineEdge, PreLineKeepsLineFeedsAndCollapsesSpaces) {
  LaidOut d("", "<div id=a style='white-space:pre-line'>aa    bb\ncc</div>");
  EXPECT_EQ(d.runs("a"), "aa    bb@0,0|cc@0,10");
}

TEST(InlineEdge, CjkBreaksBetweenIdeographsKoreanOnlyAtSpaces) {
  const std::string han = "\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97\xE7\xAC\xA6";  // 中文字符
  const std::string hangul = "\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4 \xEB\x8B\xA8\xEC\x96\xB4";  // 한국어 단어
  struct Row {
    const char* style;
    std::string text;
    const char* runs;
  } rows[] = {
      {"width:20px", han, "\xE4\xB8\xAD\xE6\x96\x87@0,0|\xE5\xAD\x97\xE7\xAC\xA6@0,10"},
      {"width:20px;word-break:keep-all", han, "\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97\xE7\xAC\xA6@0,0"},
      {"width:20px", hangul, "\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4 @0,0|\xEB\x8B\xA8\xEC\x96\xB4@0,10"},
      {"width:20px;overflow-wrap:break-word", hangul,
       "\xED\x95\x9C\xEA\xB5\xAD@0,0|\xEC\x96\xB4 @0,10|\xEB\x8B\xA8\xEC\x96\xB4@0,20"},
      {"width:20px;word-break:break-all", "abcde", "ab@0,0|cd@0,10|e@0,20"},
  };
  for (const auto& r : rows) {
    LaidOut d("", std::string("<div id=a style='") + r.style + "'>" + r.text + "</div>");
    EXPECT_EQ(d.runs("a"), r.runs) << r.style;
  }
}

TEST(InlineEdge, BreakWordSplitsNeverBeforeACombiningMark) {
  // "abe" + U+0301 + "fg" at 30 px: the accent stays with its e, so the first line takes "ab".
  LaidOut d("", "<div id=a style='width:30px;overflow-wrap:break-word'>abe\xCC\x81" "fg</div>");
  EXPECT_EQ(d.runs("a"), "ab@0,0|e\xCC\x81" "f@0,10|g@0,20");
  // Without overflow-wrap the word overflows whole.
  LaidOut e("", "<div id=a style='width:30px'>abe\xCC\x81" "fg</div>");
  EXPECT_EQ(e.runs("a"), "abe\xCC\x81" "fg@0,0");
}

TEST(InlineEdge, LineClampEllipsis) {
  LaidOut d("", "<div id=a style='width:50px;-webkit-line-clamp:2'>aa bb cc dd ee ff gg hh ii jj</div>");
  EXPECT_EQ(d.runs("a"), "aa bb @0,0|cc d\xE2\x80\xA6@0,10");  // cut so that the ellipsis fits
  EXPECT_NEAR(d.rects.at("a").height, 20, 0.01);
  // With ellipsis mode on, a clamped last line that fits shows none.
  LaidOut e("", "<div id=a style='width:50px;-webkit-line-clamp:2;text-overflow:ellipsis;overflow:hidden'>"
                 "aa bb cc dd ee ff gg hh ii jj</div>");
  EXPECT_EQ(e.runs("a"), "aa bb @0,0|cc dd @0,10");
  // Ellipsis mode: an overflowing run is cut so that it and the ellipsis fit.
  LaidOut f("", "<div id=a style='width:50px;white-space:nowrap;text-overflow:ellipsis;overflow:hidden'>"
                 "abcdefgh</div>");
  EXPECT_EQ(f.runs("a"), "abcd\xE2\x80\xA6@0,0");
}

TEST(InlineEdge, RightToLeftParagraphs) {
  // Arabic-free Hebrew paragraph: start alignment is right; runs in visual order.
  LaidOut d("", "<div id=a style='width:100px;direction:rtl'>\xD7\x90\xD7\x91 cd \xD7\x92</div>");
  // Runs follow levels, so the spaces join the right-to-left runs.
  EXPECT_EQ(d.runs("a"), " \xD7\x92@30,0|cd@50,0|\xD7\x90\xD7\x91 @70,0");
  // A left-to-right paragraph with one Hebrew word keeps its order around it.
  LaidOut e("", "<div id=a style='width:100px'>ab \xD7\x90\xD7\x91 cd</div>");
  EXPECT_EQ(e.runs("a"), "ab @0,0|\xD7\x90\xD7\x91@30,0| cd@50,0");
  // An overlong right-to-left line shows its end: it is shifted left past the start.
  LaidOut f("", "<div id=a style='width:30px;direction:rtl;white-space:nowrap'>\xD7\x90\xD7\x91\xD7\x92\xD7\x93\xD7\x94</div>");
  EXPECT_EQ(f.runs("a"), "\xD7\x90\xD7\x91\xD7\x92\xD7\x93\xD7\x94@-20,0");
}

TEST(InlineEdge, IntrinsicWidthsOfInlineContent) {
  // Floats shrink to fit: max-content when there is room, min-content when there is not.
  LaidOut d("", "<div style='width:200px'><div id=a style='float:left'>aa <b>bbb</b>c dd</div></div>"
                 "<div style='width:10px'><div id=b style='float:left'>aa <b>bbb</b>c dd</div></div>"
                 "<div style='width:10px'><div id=c style='float:left;white-space:nowrap'>aa bb</div></div>"
                 "<div style='width:10px'><div id=e style='float:left'><br>abc<br>de</div></div>");
  EXPECT_NEAR(d.rects.at("a").width, 100, 0.01);
  EXPECT_NEAR(d.rects.at("b").width, 40, 0.01);  // "bbbc" cannot break inside
  EXPECT_NEAR(d.rects.at("c").width, 50, 0.01);
  EXPECT_NEAR(d.rects.at("e").width, 30, 0.01);
  // Min-content of ideographs is one of them; a Korean word stays whole.
  LaidOut k("", "<div style='width:5px'><div id=h style='float:left'>\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97</div></div>"
                 "<div style='width:5px'><div id=k style='float:left'>\xED\x95\x9C\xEA\xB5\xAD \xEC\x96\xB4</div></div>"
                 "<div style='width:5px'><div id=w style='float:left;overflow-wrap:anywhere'>abcd</div></div>");
  EXPECT_NEAR(k.rects.at("h").width, 10, 0.01);
  EXPECT_NEAR(k.rects.at("k").width, 20, 0.01);
  EXPECT_NEAR(k.rects.at("w").width, 10, 0.01);
}

}  // namespace

namespace {

// Nested layouts started while a paragraph is collected (an inline-block or inline-flex with
// text, a float, a button) must leave the paragraph's inline boxes their rectangles.
TEST(InlineEdge, InlineBoxBesideNestedLayoutKeepsItsRectangle) {
  const char* const neighbours[] = {
      "<span style='display:inline-block'>ok</span>",
      "<span style='display:inline-flex'>ok</span>",
      "<button>ok</button>",
      "<span style='float:right'>ok</span>",
  };
  for (const char* dir : {"ltr", "rtl"}) {
    for (const char* n : neighbours) {
      LaidOut d("", std::string("<div dir=") + dir + " style='width:200px'>ab <span id=s>cd</span> " + n + "</div>");
      const auto it = d.rects.find("s");
      ASSERT_NE(it, d.rects.end()) << n;
      EXPECT_EQ(it->second.width, 20) << dir << " " << n;
      EXPECT_EQ(it->second.height, 10) << dir << " " << n;
    }
  }
}

}  // namespace
