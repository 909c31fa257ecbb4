// Edge cases of the bidirectional algorithm that the inline layout relies on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bidi/bidi.hpp"
#include "memory/memory.hpp"
#include "text/utf8.hpp"

namespace {

// Levels are indexed by logical position, while order holds the logical index found at each visual
// position.
struct Resolved {
  int para;
  std::vector<std::uint8_t> levels;
  std::vector<std::uint32_t> order;
};

// Runs the whole pipeline in its required order: classes, resolved levels, the L1 adjustment, then
// reordering, which has to see the adjusted levels.
Resolved resolve_text(const std::u32string& text, int mode) {
  std::vector<std::uint8_t> classes;
  std::vector<std::uint32_t> cps(text.begin(), text.end());
  for (const char32_t c : text) classes.push_back(tui::bidi_class(c));
  Resolved r{0, std::vector<std::uint8_t>(text.size()), std::vector<std::uint32_t>(text.size())};
  r.para = tui::bidi_resolve(classes.data(), cps.data(), cps.size(), mode, r.levels.data());
  tui::bidi_l1(classes.data(), r.levels.data(), cps.size(), r.para);
  tui::bidi_reorder(r.levels.data(), cps.size(), r.order.data());
  return r;
}

std::u32string visual(const std::u32string& text, const Resolved& r) {
  std::u32string out;
  for (const auto i : r.order) out += text[i];
  return out;
}

TEST(BidiEdge, ClassesFromTheGeneratedTable) {
  EXPECT_EQ(tui::bidi_class('a'), tui::BIDI_L);
  EXPECT_EQ(tui::bidi_class(0x05D0), tui::BIDI_R);   // alef
  EXPECT_EQ(tui::bidi_class(0x0627), tui::BIDI_AL);  // Arabic alef
  EXPECT_EQ(tui::bidi_class(0x0661), tui::BIDI_AN);  // Arabic-Indic one
  EXPECT_EQ(tui::bidi_class('7'), tui::BIDI_EN);
  EXPECT_EQ(tui::bidi_class(0x0301), tui::BIDI_NSM);
  EXPECT_EQ(tui::bidi_class(0x2067), tui::BIDI_RLI);
  EXPECT_EQ(tui::bidi_class(0x202B), tui::BIDI_BN);   // RLE is not supported: boundary neutral
  EXPECT_EQ(tui::bidi_class(0x08A0), tui::BIDI_AL);   // assigned late, still AL
  EXPECT_EQ(tui::bidi_class(0x05FF), tui::BIDI_R);    // unassigned, Hebrew block default
  EXPECT_EQ(tui::bidi_class(0x1E900), tui::BIDI_R);   // Adlam
  EXPECT_EQ(tui::bidi_class(0x1D7CE), tui::BIDI_EN);  // mathematical digit
  EXPECT_EQ(tui::bidi_class(0xE0001), tui::BIDI_BN);
  EXPECT_EQ(tui::bidi_class(0x10FFFF), tui::BIDI_BN);  // noncharacter
  // One past the last code point still has to give an answer, and that answer is L.
  EXPECT_EQ(tui::bidi_class(0x110000), tui::BIDI_L);
  EXPECT_EQ(tui::bidi_closing_bracket('('), U')');
  EXPECT_EQ(tui::bidi_closing_bracket(U'\u2329'), U'\u232A');
  EXPECT_EQ(tui::bidi_opening_bracket(U'\uFF63'), U'\uFF62');
  // Zero means that the character is not an opening bracket.
  EXPECT_EQ(tui::bidi_closing_bracket('a'), 0u);
}

TEST(BidiEdge, ArabicWordThenNumberInRtlKeepsDigitOrder) {
  const std::u32string text = U"\u0633\u0644\u0627\u0645 123";
  // The digits reach level 2, the word and the space level 1. Reversing the digits and then the
  // whole line puts the number on the left with its digits still reading 123.
  const Resolved r = resolve_text(text, tui::BIDI_MODE_RTL);
  EXPECT_EQ(r.para, 1);
  EXPECT_EQ(visual(text, r), U"123 \u0645\u0627\u0644\u0633");
}

TEST(BidiEdge, ParenthesesAroundHebrewFollowTheContextBefore) {
  // Left-to-right context: the brackets stay left-to-right.
  const std::u32string ltr = U"a (\u05D0\u05D1) b";
  const Resolved a = resolve_text(ltr, tui::BIDI_MODE_LTR);
  // Positions 2 and 5 are the brackets. Their content is Hebrew, against the paragraph direction,
  // so the text before them decides: here it is the letter a.
  EXPECT_EQ(a.levels[2], 0);
  EXPECT_EQ(a.levels[5], 0);
  EXPECT_EQ(visual(ltr, a), U"a (\u05D1\u05D0) b");
  // Right-to-left text before them: the pair takes that direction.
  const std::u32string rtl = U"\u05D2 (\u05D0\u05D1) b";
  const Resolved b = resolve_text(rtl, tui::BIDI_MODE_LTR);
  EXPECT_EQ(b.levels[2], 1);
  EXPECT_EQ(b.levels[5], 1);
  // Positions 0 to 5 form a single level 1 run and are reversed as a whole, which also swaps the
  // places of the two bracket characters.
  EXPECT_EQ(visual(rtl, b), U")\u05D1\u05D0( \u05D2 b");  // mirrored glyphs are the painter's business
}

TEST(BidiEdge, NonSpacingMarkAfterResolvedBracketFollowsIt) {
  const std::u32string text = U"\u05D2 (\u05D0)\u0301 b";
  const Resolved r = resolve_text(text, tui::BIDI_MODE_LTR);
  EXPECT_EQ(r.levels[4], 1);  // ')'
  // The mark has to change along with its bracket. Left neutral, it would stand with the space
  // between right-to-left text and b, and fall to paragraph level 0.
  EXPECT_EQ(r.levels[5], 1);  // its combining acute
}

TEST(BidiEdge, FsiWithoutStrongCharacterOpensEvenLevel) {
  const std::u32string text = U"\u05D0 \u2068123\u2069";
  const Resolved r = resolve_text(text, tui::BIDI_MODE_RTL);
  // Inside: the FSI chose level 2 (left-to-right), numbers stay there.
  EXPECT_EQ(r.levels[3], 2);
  std::u32string plain = U"\u2068!\u2069";
  std::vector<std::uint8_t> classes;
  for (auto c : plain) classes.push_back(tui::bidi_class(c));
  std::vector<std::uint8_t> levels(3);
  // Classes alone are enough here, so the code points are null. The neutral "!" takes the
  // isolate's level 2 although the paragraph is at 1.
  EXPECT_EQ(tui::bidi_resolve(classes.data(), nullptr, 3, tui::BIDI_MODE_RTL, levels.data()), 1);
  EXPECT_EQ(levels[1], 2);
}

TEST(BidiEdge, DeepIsolatesStopAt125AndOverflowEatsExtraPdis) {
  std::vector<std::uint8_t> classes;
  for (int i = 0; i < 130; ++i) classes.push_back(tui::BIDI_RLI);
  classes.push_back(tui::BIDI_L);
  // Of the 130 initiators 63 open an isolate and 67 overflow. The first 67 PDIs only cancel the
  // overflow and the last 63 close the real isolates, which brings the final L back to level 0.
  for (int i = 0; i < 130; ++i) classes.push_back(tui::BIDI_PDI);
  classes.push_back(tui::BIDI_L);
  std::vector<std::uint8_t> levels(classes.size());
  ASSERT_EQ(tui::bidi_resolve(classes.data(), nullptr, classes.size(), tui::BIDI_MODE_LTR, levels.data()), 0);
  // An initiator has the level of the text around it, 2i - 1 for i from 1 to 63, so index 62 gives
  // 123.
  EXPECT_EQ(levels[62], 123);
  EXPECT_EQ(levels[63], 125);  // the 63rd initiator reached the deepest level
  EXPECT_EQ(levels[129], 125);
  EXPECT_EQ(levels[130], 126);  // L at odd 125 goes up one
  EXPECT_EQ(levels[131], 125);  // overflow PDIs stay at the deepest level
  EXPECT_EQ(levels.back(), 0);  // every isolate closed again
}

TEST(BidiEdge, TextDirectionAndQuickRtlTest) {
  EXPECT_EQ(tui::text_direction("12 abc", 6), 1);
  // Digits and punctuation are not strong, so the result is 0, for no direction; 1 is
  // left-to-right and 2 right-to-left.
  EXPECT_EQ(tui::text_direction("12, 3.4!", 8), 0);
  const std::string hebrew = "1 \xD7\x90";
  EXPECT_EQ(tui::text_direction(hebrew.data(), hebrew.size()), 2);
  // The literal is split because a hex escape would otherwise swallow the letters abc as further
  // digits. The isolate's content is skipped, so the alef after it decides.
  const std::string isolated = "\xE2\x81\xA7" "abc" "\xE2\x81\xA9" "\xD7\x90";  // RLI abc PDI alef
  EXPECT_EQ(tui::text_direction(isolated.data(), isolated.size()), 2);
  EXPECT_FALSE(tui::has_rtl("plain text", 10));
  EXPECT_FALSE(tui::has_rtl("\xC3\xA9t\xC3\xA9", 6));
  EXPECT_TRUE(tui::has_rtl(hebrew.data(), hebrew.size()));
  EXPECT_TRUE(tui::has_rtl("\xD9\xA1", 2));            // Arabic-Indic digit: AN
  EXPECT_TRUE(tui::has_rtl("a\xE2\x81\xA6" "b", 5));  // LRI
  std::vector<std::uint8_t> classes = {tui::BIDI_EN, tui::BIDI_LRI, tui::BIDI_R, tui::BIDI_PDI, tui::BIDI_AL};
  // The number is not strong and the isolate is skipped together with its R, which leaves the AL
  // at index 4. With the end at 4 nothing strong remains and the result is -1.
  EXPECT_EQ(tui::first_strong(classes.data(), 0, 5), 1);
  EXPECT_EQ(tui::first_strong(classes.data(), 0, 4), -1);
}

TEST(BidiEdge, OutOfMemoryGivesParagraphLevel) {
  std::vector<std::uint8_t> classes = {tui::BIDI_R, tui::BIDI_L, tui::BIDI_EN};
  // Filled with 9, a value the call must overwrite even though it fails.
  std::vector<std::uint8_t> levels(3, 9);
  tui::set_allocation_failure(0);
  const int para = tui::bidi_resolve(classes.data(), nullptr, 3, tui::BIDI_MODE_FIRST_STRONG, levels.data());
  // Switched off before the checks, so the forced failure cannot reach later tests.
  tui::set_allocation_failure(-1);
  EXPECT_EQ(para, -1);
  // The first strong class is R, so every position gets paragraph level 1 and the levels stay
  // usable despite the -1.
  EXPECT_EQ(levels, (std::vector<std::uint8_t>{1, 1, 1}));
}

}  // namespace
