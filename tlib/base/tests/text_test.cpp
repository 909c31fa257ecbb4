/*
 * Pins the text helpers and the KindError constructors to exact bytes. Spaces are written as
 * escaped UTF-8, since many of them look alike or cannot be seen in source.
 */
#include "tlib/text.hpp"

#include <gtest/gtest.h>

#include "tlib/kind_error.hpp"

namespace {

TEST(KindError, ConstructorsCopyAndTakeOver) {
  std::string msg = "업데이트 서버에 연결하지 못했습니다: x";
  const auto a = tlib::kind_error_new("network", std::move(msg));
  EXPECT_EQ(a.kind, "network");
  EXPECT_EQ(a.message, "업데이트 서버에 연결하지 못했습니다: x");
  // The defaulted comparison covers kind and message, so both constructors must build the same
  // record.
  EXPECT_EQ(tlib::kind_error_from_strs("network", a.message), a);
}

TEST(TextHelpers, TrimRemovesUnicodeWhiteSpaceOnly) {
  struct Case {
    std::string_view in, out;
  } cases[] = {
      {"", ""},
      {" \t\r\n ", ""},
      {"\xE3\x80\x80" "de\xC2\xA0", "de"},          // ideographic space, no-break space
      {"\xE2\x80\xAF" "a b\xE2\x81\x9F", "a b"},    // inner blanks stay
      {"\xE2\x80\x8B" "x", "\xE2\x80\x8B" "x"},     // zero-width space is not White_Space
      {"x\xC2", "x\xC2"},                           // a cut sequence is not a space
  };
  for (const auto& c : cases) EXPECT_EQ(tlib::trim_white_space(c.in), c.out) << c.in;
  // C2 85 is U+0085, next line, between two plain spaces.
  EXPECT_TRUE(tlib::is_blank(" \xC2\x85 "));
  EXPECT_FALSE(tlib::is_blank(" . "));
}

TEST(TextHelpers, NonBlankKeepsTextExactly) {
  EXPECT_EQ(tlib::non_blank(std::nullopt), std::nullopt);
  EXPECT_EQ(tlib::non_blank(std::string("  ")), std::nullopt);
  // The blanks only decide whether there is text; they are not trimmed from what is returned.
  EXPECT_EQ(tlib::non_blank(std::string(" a ")), std::optional<std::string>(" a "));
}

TEST(TextHelpers, AsciiCaseFoldingLeavesOtherBytes) {
  // C3 84 is a capital A with diaeresis; its lower case would end in A4, so unchanged bytes show
  // that folding stops at ASCII.
  EXPECT_EQ(tlib::ascii_lower("StayOnTop \xC3\x84"), "stayontop \xC3\x84");
  EXPECT_TRUE(tlib::equals_ascii_ci("OK", "ok"));
  EXPECT_FALSE(tlib::equals_ascii_ci("ok ", "ok"));
}

}  // namespace
