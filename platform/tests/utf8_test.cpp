/*
 * Runs one table of byte strings through the whole-string check, the lossy conversion and the
 * incremental validator, which must all agree on validity. The first two tests loop over the same
 * rows, so a new row is covered by both. The last test pins down what the validator reports
 * between feeds.
 */
#include "platform/utf8.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

// Expected conversions spelled with R for U+FFFD, so a row reads like the bytes it stands for.
std::string mended(std::string_view pattern) {
  std::string out;
  for (const char c : pattern) {
    // Every capital R expands, so a row cannot expect a literal R in its output.
    if (c == 'R') out.append(platform::UTF8_REPLACEMENT);
    else out.push_back(c);
  }
  return out;
}

struct Row {
  const char* what;
  std::string_view bytes;
  bool valid;
  std::string_view lossy;  // R marks a U+FFFD; other letters stand for themselves
};

// A cut sequence gives one R for its longest prefix that could still begin a character: E2 82
// before "x" is one. E0 80 is already impossible at its second byte, so E0 80 AF gives three.
// Literals such as "\xBF" "b" are split because a hex escape would take the b as another digit.
const Row ROWS[] = {
    {"empty", "", true, ""},
    {"ASCII", "plain", true, "plain"},
    {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", true,
     "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
    {"last before the surrogates", "\xED\x9F\xBF", true, "\xED\x9F\xBF"},
    {"first after the surrogates", "\xEE\x80\x80", true, "\xEE\x80\x80"},
    {"U+10FFFF", "\xF4\x8F\xBF\xBF", true, "\xF4\x8F\xBF\xBF"},
    {"stray continuation bytes", "a\x80\xBF" "b", false, "aRRb"},
    {"byte never used", "a\xFF" "b\xFE", false, "aRbR"},
    {"overlong two bytes", "\xC0\xAF", false, "RR"},
    {"overlong two bytes, C1", "\xC1\xBF", false, "RR"},
    {"overlong three bytes", "\xE0\x80\xAF", false, "RRR"},
    {"overlong four bytes", "\xF0\x80\x80\xAF", false, "RRRR"},
    {"high surrogate", "\xED\xA0\x80", false, "RRR"},
    {"low surrogate", "\xED\xBF\xBF", false, "RRR"},
    {"above U+10FFFF", "\xF4\x90\x80\x80", false, "RRRR"},
    {"lead beyond F4", "\xF5\x80\x80\x80", false, "RRRR"},
    {"cut short before ASCII: one fault", "\xE2\x82" "x", false, "Rx"},
    {"cut short at the end", "\xF0\x9F\x98", false, "R"},
    {"lead alone at the end", "ok\xC3", false, "okR"},
    {"lead followed by ASCII", "\xC3(", false, "R("},
    {"cut sequence before a whole one", "\xE2\x82\xE2\x82\xAC", false, "R\xE2\x82\xAC"},
    {"two cut sequences", "\xF0\x9F\xF0\x9F\x98", false, "RR"},
};

TEST(Utf8, ValidityAndLossyConversionFollowTheStandard) {
  for (const Row& row : ROWS) {
    EXPECT_EQ(platform::is_valid_utf8(row.bytes), row.valid) << row.what;
    const std::string lossy = platform::utf8_lossy(row.bytes);
    EXPECT_EQ(lossy, mended(row.lossy)) << row.what;
    EXPECT_TRUE(platform::is_valid_utf8(lossy)) << row.what;
    EXPECT_EQ(lossy == row.bytes, row.valid) << row.what << ": only invalid text changes";
  }
}

TEST(Utf8, ValidatorAgreesWithTheWholeCheckAtEverySplit) {
  for (const Row& row : ROWS) {
    // Both ends are included, so one feed is empty there; splits inside a character make the
    // validator carry its state across calls.
    for (std::size_t split = 0; split <= row.bytes.size(); ++split) {
      platform::Utf8Validator validator;
      validator.feed(row.bytes.substr(0, split));
      validator.feed(row.bytes.substr(split));
      EXPECT_EQ(validator.complete(), row.valid) << row.what << " split at " << split;
    }
  }
}

TEST(Utf8, ValidatorStaysFailedAndWaitsForUnfinishedCharacters) {
  platform::Utf8Validator unfinished;
  // C3 may still be completed, so the feed succeeds while complete() is false until A9 arrives.
  EXPECT_TRUE(unfinished.feed("caf\xC3"));
  EXPECT_FALSE(unfinished.complete());
  EXPECT_TRUE(unfinished.feed("\xA9"));
  EXPECT_TRUE(unfinished.complete());

  platform::Utf8Validator broken;
  EXPECT_TRUE(broken.feed("ok\xE2\x82"));
  EXPECT_FALSE(broken.feed("\n"));
  // Valid ASCII on its own, yet refused: the earlier failure sticks.
  EXPECT_FALSE(broken.feed("fine again"));
  EXPECT_FALSE(broken.complete());
}

}  // namespace
