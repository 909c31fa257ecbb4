/*
 * Pins how loosely written language tags map to the supported codes, with a table of inputs first
 * and then the codes themselves.
 */
#include "tlib/language_tag.hpp"

#include <gtest/gtest.h>

using tlib::lang::normalize_language_tag;

// The rows fix the edge cases: subtags count whole, so "zh-TWN" falls back to zh-Hans; a script
// outranks a region in "zh-Hant-CN"; blank, malformed and unsupported tags give "en".
TEST(NormalizeLanguageTag, Table) {
  const struct {
    const char* tag;
    const char* want;
  } cases[] = {
      {"ko-KR", "ko"},        {"KO", "ko"},           {"ko_kr", "ko"},        {" de ", "de"},
      {"\xE3\x80\x80ja\t", "ja"},
      {"zh", "zh-Hans"},      {"zh-CN", "zh-Hans"},   {"zh-SG", "zh-Hans"},   {"zh-Hans", "zh-Hans"},
      {"zh-TW", "zh-Hant"},   {"zh_HK", "zh-Hant"},   {"ZH-mo", "zh-Hant"},   {"zh-Hant", "zh-Hant"},
      {"zh-Hant-CN", "zh-Hant"}, {"zh-TWN", "zh-Hans"},
      {"pt", "pt-BR"},        {"pt-BR", "pt-BR"},     {"pt-PT", "pt-PT"},     {"pt_pt", "pt-PT"},
      {"pt-Latn-PT", "pt-PT"},
      {"no", "nb"},           {"no-NO", "nb"},        {"nn", "nb"},           {"nb-NO", "nb"},
      {"in", "id"},           {"in-ID", "id"},        {"th-TH", "th"},
      {"", "en"},             {"-de", "en"},          {"fil", "en"},          {"he", "en"},
      {"   ", "en"},
  };
  for (const auto& c : cases) EXPECT_EQ(normalize_language_tag(c.tag), c.want) << '"' << c.tag << '"';
}

// Normalising a second time must change nothing.
TEST(NormalizeLanguageTag, CodesAreFixedPoints) {
  for (auto code : tlib::lang::LANGUAGE_CODES) EXPECT_EQ(normalize_language_tag(code), code);
}
