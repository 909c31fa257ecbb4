// UTF-8, character classes, line ends, name tables, the font-family registry and the
// fallback measurer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "events/event.hpp"
#include "text/font_registry.hpp"
#include "text/measurer.hpp"
#include "text/name_table.hpp"
#include "text/utf8.hpp"

using namespace tui;

// Malformed input gives U+FFFD and a length of 1, so a caller that advances by the reported length
// moves past one bad byte and can pick up a valid character straight after it.
TEST(Utf8, DecodeTable) {
  struct Case {
    std::string bytes;
    std::uint32_t code_point;
    std::size_t length;
  };
  const Case cases[] = {
      {"A", 'A', 1},
      {"\xC3\xA9", 0xE9, 2},
      {"\xE2\x82\xAC", 0x20AC, 3},
      {"\xF0\x9F\x98\x80", 0x1F600, 4},
      {"\xC3\x28", 0xFFFD, 1},       // the next call starts at 0x28
      {"\xE2", 0xFFFD, 1},           // truncated at the end of the data
      {"\xE2\x82", 0xFFFD, 1},
      {"\x80", 0xFFFD, 1},           // stray continuation byte
      {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
      {"\xED\xA0\x80", 0xD800, 3},  // surrogates are not rejected
  };
  for (const auto& c : cases) {
    std::size_t n = 0;
    const auto* b = reinterpret_cast<const unsigned char*>(c.bytes.data());
    // The length argument is the real end of the data. It is what lets the two truncated sequences
    // fail instead of reading past the string.
    EXPECT_EQ(utf8_decode(b, c.bytes.size(), &n), c.code_point) << c.bytes;
    EXPECT_EQ(n, c.length) << c.bytes;
  }
  std::size_t n = 0;
  const unsigned char pair[] = {0xC3, 0x28};
  utf8_decode(pair, 2, &n);
  // The first call consumed only 0xC3 and left n at 1, so this one sees a single byte, 0x28. Both
  // pair + n and 2 - n are evaluated before the call overwrites n.
  EXPECT_EQ(utf8_decode(pair + n, 2 - n, &n), 0x28u);
}

// Covers the last code points of the two-, three- and four-byte forms, then the refused ones.
// Surrogates and values above 0x10FFFF encode to nothing, so a surrogate that the decoder accepted
// does not survive a round trip.
TEST(Utf8, EncodeTable) {
  struct Case {
    std::uint32_t code_point;
    std::string bytes;
  };
  const Case cases[] = {
      {0x41, "A"}, {0x7FF, "\xDF\xBF"}, {0xFFFF, "\xEF\xBF\xBF"}, {0x10FFFF, "\xF4\x8F\xBF\xBF"},
      {0xD800, ""}, {0xDFFF, ""},      {0x110000, ""},
  };
  for (const auto& c : cases) {
    unsigned char out[4] = {};
    const std::size_t n = utf8_encode(c.code_point, out);
    // The encoder's result is its byte count, so the string is built from n and not from a
    // terminator. A refused code point has n of 0 and compares equal to the empty string.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), n), c.bytes) << c.code_point;
  }
}

TEST(CharacterClasses, SpaceCjkHangul) {
  for (std::uint32_t c : {0x09u, 0x0Au, 0x0Cu, 0x0Du, 0x20u}) EXPECT_TRUE(is_space(c)) << c;
  // Vertical tab, no-break space and the ideographic space do not count as spaces here, though
  // Unicode treats them as white space.
  for (std::uint32_t c : {0x0Bu, 0xA0u, 0x3000u}) EXPECT_FALSE(is_space(c)) << c;
  for (std::uint32_t c : {0x1100u, 0x4E00u, 0xAC00u, 0xFF01u, 0x20000u}) EXPECT_TRUE(is_cjk(c)) << c;
  for (std::uint32_t c : {0x10FFu, 0x2E7Fu, 0xD7B0u, 0x30000u}) EXPECT_FALSE(is_cjk(c)) << c;
  // The classes overlap: 0x1100 is both CJK and Hangul, while the ideograph 0x4E00 is CJK only.
  for (std::uint32_t c : {0x1100u, 0x3131u, 0xA960u, 0xD7FFu}) EXPECT_TRUE(is_hangul(c)) << c;
  EXPECT_FALSE(is_hangul(0x4E00));
}

// CR LF becomes one LF, and a CR without a following LF becomes an LF of its own. In "\r\r\n" the
// first CR stands alone and the second pairs with the LF, which gives two line ends; "\n\r" is no
// pair and also gives two.
TEST(Newlines, NormalizeInPlace) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {{"a\r\nb", "a\nb"}, {"\r\r\n", "\n\n"}, {"x\r", "x\n"}, {"\n\r", "\n\n"}, {"", ""}};
  // Each case is copied because the function writes into the buffer it is given. Only the first n
  // bytes are the result, hence the substr below.
  for (auto c : cases) {
    const std::size_t n = normalize_newlines(c.in.data(), c.in.size());
    EXPECT_EQ(c.in.substr(0, n), c.out);
  }
}

// Names match exactly: another letter case, a missing last letter or an extra one all give -1, as
// does the empty name.
TEST(NameTable, EventNames) {
  EXPECT_EQ(event_code("dblclick", 8), 2);
  EXPECT_EQ(event_code("DBLCLICK", 8), -1);
  EXPECT_EQ(event_code("click", 5), 1);
  EXPECT_EQ(event_code("clic", 4), -1);
  EXPECT_EQ(event_code("clicks", 6), -1);
  EXPECT_EQ(event_code("wheel", 5), 8);
  EXPECT_EQ(event_code("activate", 8), 18);
  EXPECT_EQ(event_code("", 0), -1);
  const char* all[] = {"activate", "blur", "change", "click", "compositionend", "compositionstart",
                       "compositionupdate", "contextmenu", "dblclick", "deactivate", "focus", "input",
                       "keydown", "keyup", "mousedown", "mouseenter", "mouseleave", "mousemove", "mouseup",
                       "resize", "scroll", "wheel"};
  for (const char* name : all) EXPECT_GT(event_code(name, std::strlen(name)), 0) << name;
}

TEST(FontRegistry, CaseInsensitiveAndBoundedAt32) {
  // Static, so the lambda can count without a capture.
  static int loads = 0;
  set_font_loader([](const char*, std::size_t, const char*, std::size_t, void*) { ++loads; }, nullptr);
  request_font("Brand Sans", 10, "url(a.woff)", 11);
  request_font("BRAND SANS", 10, "url(b.woff)", 11);  // same family, asked once
  EXPECT_EQ(loads, 1);
  FontFamilyEntry* e = font_family_find("brand sans", 10, false);
  ASSERT_NE(e, nullptr);
  // The entry keeps the spelling of the first request, although lookups ignore case.
  EXPECT_STREQ(e->name, "Brand Sans");
  EXPECT_EQ(font_family_find("brand san", 9, false), nullptr);
  // Starts at 1 so that the check below proves the call writes a zero size when the family has no
  // data.
  std::uint64_t size = 1;
  EXPECT_EQ(registered_font_data("Brand Sans", 10, &size), nullptr);
  EXPECT_EQ(size, 0u);
  // More requests than there are slots. Those past the limit are dropped and do not push out an
  // earlier family.
  for (int i = 0; i < 40; ++i) {
    const std::string name = "family-" + std::to_string(i);
    request_font(name.data(), name.size(), "", 0);
  }
  // One slot was taken above, so families 0..30 fit and the 33rd distinct family does not.
  EXPECT_NE(font_family_find("family-30", 9, false), nullptr);
  EXPECT_EQ(font_family_find("family-31", 9, false), nullptr);
  // Requests alone leave the generation at 0.
  EXPECT_EQ(font_registry_generation(), 0);
  // The loader is set globally, so it is removed before other tests run.
  set_font_loader(nullptr, nullptr);
}

TEST(FallbackMeasurer, HalfWidthLatinFullWidthCjk) {
  const TextMeasurer m = fallback_text_measurer();
  FontDesc font{};
  font.size = 16;
  const char text[] = "ab\xEA\xB0\x80";  // "ab" and one Hangul syllable
  // At size 16 a Latin letter is 8 wide and the syllable 16: 8 + 8 + 16 = 32.
  EXPECT_FLOAT_EQ(m.measure(m.user_data, nullptr, &font, text, std::strlen(text)), 32.0f);
  font.letter_spacing = 1;
  // Spacing is added once for each of the three characters, the last included: 32 + 3 = 35.
  EXPECT_FLOAT_EQ(m.measure(m.user_data, nullptr, &font, text, std::strlen(text)), 35.0f);
  const char zwsp[] = "a\xE2\x80\x8B";
  // The zero-width space adds neither width nor letter spacing, so only the letter counts: 8 + 1 =
  // 9.
  EXPECT_FLOAT_EQ(m.measure(m.user_data, nullptr, &font, zwsp, std::strlen(zwsp)), 9.0f);
  float ascent = 0, descent = 0;
  m.metrics(m.user_data, nullptr, &font, &ascent, &descent);
  // The font size is split 0.8 to 0.2 between ascent and descent: 16 gives 12.8 and 3.2.
  EXPECT_FLOAT_EQ(ascent, 12.8f);
  EXPECT_FLOAT_EQ(descent, 3.2f);
}
