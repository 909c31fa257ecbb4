/*
 * Checks how CSS text is cut into tokens, how numbers are read, and how tokenize_value fills a
 * list of limited size. The token tests go through tokens(), which runs next_token to the end of
 * the input and keeps a copy of each result, so that a whole sequence can be compared with a table
 * row.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "css/tokenizer.hpp"

namespace tui {
namespace {

struct Tok {
  uint32_t kind;
  std::string text;
  float number;
};

// TOK_END stops the loop and is not returned. A delimiter's character is copied into text, so one
// comparison serves each kind, and tokens without text give an empty string.
std::vector<Tok> tokens(std::string_view s) {
  std::vector<Tok> out;
  CssCursor cur{s.data(), s.size(), 0};
  CssToken t;
  for (next_token(cur, t); t.kind != TOK_END; next_token(cur, t)) {
    std::string text = t.kind == TOK_DELIM ? std::string(1, t.delim) : std::string(t.text ? t.text : "", t.text_length);
    out.push_back({t.kind, text, t.number});
  }
  return out;
}

TEST(CssTokenizer, NumbersUnitsAndIdents) {
  struct Case {
    const char* input;
    std::vector<Tok> expected;
  } cases[] = {
      {"10em", {{TOK_DIMENSION, "em", 10}}},
      {"1e3px", {{TOK_DIMENSION, "px", 1000}}},
      {"5.", {{TOK_NUMBER, "", 5}, {TOK_DELIM, ".", 0}}},
      {"-x", {{TOK_IDENT, "-x", 0}}},
      {"-5", {{TOK_NUMBER, "", -5}}},
      {"--foo", {{TOK_IDENT, "--foo", 0}}},
      {"- 5", {{TOK_DELIM, "-", 0}, {TOK_WHITESPACE, "", 0}, {TOK_NUMBER, "", 5}}},
      {"+.5%", {{TOK_PERCENTAGE, "", 0.5f}}},
      {"2.5E-1", {{TOK_NUMBER, "", 0.25f}}},
      {"rgb(", {{TOK_FUNCTION, "rgb", 0}}},
      {"#fff #", {{TOK_HASH, "fff", 0}, {TOK_WHITESPACE, "", 0}, {TOK_DELIM, "#", 0}}},
      {"@media @1", {{TOK_AT_KEYWORD, "media", 0}, {TOK_WHITESPACE, "", 0}, {TOK_DELIM, "@", 0},
                     {TOK_NUMBER, "", 1}}},
      {"a/*x*//**/b", {{TOK_IDENT, "a", 0}, {TOK_IDENT, "b", 0}}},
      {"a /* open", {{TOK_IDENT, "a", 0}, {TOK_WHITESPACE, "", 0}}},
      {":;,()[]{}", {{TOK_COLON, "", 0}, {TOK_SEMICOLON, "", 0}, {TOK_COMMA, "", 0}, {TOK_OPEN_PAREN, "", 0},
                     {TOK_CLOSE_PAREN, "", 0}, {TOK_OPEN_BRACKET, "", 0}, {TOK_CLOSE_BRACKET, "", 0},
                     {TOK_OPEN_BRACE, "", 0}, {TOK_CLOSE_BRACE, "", 0}}},
      {"\xC3\xA9t\xC3\xA9", {{TOK_IDENT, "\xC3\xA9t\xC3\xA9", 0}}},
  };
  for (const Case& c : cases) {
    const auto got = tokens(c.input);
    // Stops here on a different length, as the loop below indexes both lists.
    ASSERT_EQ(got.size(), c.expected.size()) << c.input;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].kind, c.expected[i].kind) << c.input << " #" << i;
      EXPECT_EQ(got[i].text, c.expected[i].text) << c.input << " #" << i;
      EXPECT_FLOAT_EQ(got[i].number, c.expected[i].number) << c.input << " #" << i;
    }
  }
}

TEST(CssTokenizer, StringsEndAtQuoteOrLineFeed) {
  auto t = tokens("'a\\'b' \"x\ny");
  ASSERT_EQ(t.size(), 5u);
  EXPECT_EQ(t[0].kind, TOK_STRING);
  EXPECT_EQ(t[0].text, "a\\'b");  // escapes stay undecoded
  EXPECT_EQ(t[2].kind, TOK_STRING);
  EXPECT_EQ(t[2].text, "x");       // the line feed is not part of it
  EXPECT_EQ(t[3].kind, TOK_WHITESPACE);
  EXPECT_EQ(t[4].text, "y");
}

// 1e39 is beyond the range of a float. Such a number becomes one delimiter with character zero,
// which takes its unit along, so no value parser can accept it. Underflow is harmless and gives 0.
TEST(CssTokenizer, NonFiniteNumbersAreUnusable) {
  for (const char* s : {"1e99999999", "1e39", "-1e99999px", "1e400%"}) {
    auto t = tokens(s);
    ASSERT_EQ(t.size(), 1u) << s;
    EXPECT_EQ(t[0].kind, TOK_DELIM) << s;
    EXPECT_EQ(t[0].text, std::string(1, '\0')) << s;
  }
  auto tiny = tokens("1e-99999");
  ASSERT_EQ(tiny.size(), 1u);
  EXPECT_EQ(tiny[0].kind, TOK_NUMBER);
  EXPECT_EQ(tiny[0].number, 0.0f);
}

// A consumed length of 0 means that no number was found. In "1e" the exponent has no digits, so
// only the "1" is used, while "1e+2x" uses four characters.
TEST(CssTokenizer, ParseNumberStopsWhereTheNumberEnds) {
  struct Case {
    const char* text;
    float value;
    size_t consumed;
  } cases[] = {{"12px", 12, 2}, {"-.5", -0.5f, 3}, {"1e", 1, 1}, {"1e+2x", 100, 4}, {"x", 0, 0}, {"+", 0, 0},
               {"3.14159", 3.14159f, 7}, {"0.1", 0.1f, 3}};
  for (const Case& c : cases) {
    size_t used = 99;
    const float v = parse_number(c.text, std::strlen(c.text), used);
    EXPECT_EQ(used, c.consumed) << c.text;
    if (used) {
      EXPECT_FLOAT_EQ(v, c.value) << c.text;
    }
  }
}

TEST(CssTokenizer, TokenListLimitAndVarFlag) {
  TokenList list;
  std::string many;
  // The spaces take no entry in the list, so 128 identifiers fill it exactly and the "b" added
  // below is one too many.
  for (int i = 0; i < 128; ++i) many += "a ";
  EXPECT_EQ(tokenize_value(many.data(), many.size(), list), 1);
  EXPECT_EQ(list.count, 128);
  many += "b";
  EXPECT_EQ(tokenize_value(many.data(), many.size(), list), 0);
  const char* v = "calc(var(--x) + 1px)";
  ASSERT_EQ(tokenize_value(v, std::strlen(v), list), 1);
  // The flag is set even though var() is nested inside calc().
  EXPECT_TRUE(list.uses_var);
  const char* upper = "VAR(--x)";
  ASSERT_EQ(tokenize_value(upper, std::strlen(upper), list), 1);
  EXPECT_FALSE(list.uses_var);  // "var" is matched case-sensitively
}

}  // namespace
}  // namespace tui
