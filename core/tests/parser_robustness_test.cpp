// Random text from an alphabet of the grammars' own pieces, run under the sanitizers: the
// parsers must never read out of bounds, and what the settings writer produces must read back.
#include <gtest/gtest.h>

#include <random>

#include "core/input_list.hpp"
#include "core/settings.hpp"
#include "core/translate.hpp"

namespace {

std::string random_text(std::mt19937& rng, std::size_t max_pieces) {
  static const std::vector<std::string> pieces = {
      "k",  "key_1", "=",  " = ", "\"", "\\",  "\\u", "\\u00e9", "\\uD800", "+", "-", "9",  "12345678901234567890",
      "\n", "\r\n",  "\r", " ",   "\t", "\xEF\xBB\xBF", "\xE3\x80\x80", "\xFF", "\xC3", "é", "en", "ko", "zh-Hans",
      "n",  "t",     "x",  "#",   "\0"};
  std::uniform_int_distribution<std::size_t> count(0, max_pieces), pick(0, pieces.size() - 1);
  std::string s;
  for (std::size_t i = count(rng); i > 0; --i) s += pieces[pick(rng)];
  return s;
}

TEST(ParserRobustness, SettingsReadBackWhatTheyWrite) {
  std::mt19937 rng(20261230);
  for (int i = 0; i < 20000; ++i) {
    const std::string text = random_text(rng, 40);
    const auto entries = core::parse_settings_text(text);
    for (const auto& e : entries) ASSERT_FALSE(e.key.empty());
    const auto again = core::parse_settings_text(core::settings_text(entries));
    ASSERT_EQ(again.size(), entries.size()) << text;
    for (std::size_t j = 0; j < entries.size(); ++j) {
      ASSERT_EQ(again[j].key, entries[j].key);
      ASSERT_EQ(again[j].value, entries[j].value) << text;
    }
  }
}

TEST(ParserRobustness, TranslationTableAndSniffer) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<std::size_t> len(0, core::SNIFF_BYTES);
  for (int i = 0; i < 5000; ++i) {
    const auto table = core::build_translation_table(random_text(rng, 60));
    for (const auto& [text, group] : table.map) ASSERT_LT(group, table.groups.size());
    std::vector<std::uint8_t> head(len(rng));
    for (auto& b : head) b = static_cast<std::uint8_t>(byte(rng));
    if (head.size() >= 8 && i % 2 == 0) {  // half of them ISO media, with any box size
      head[4] = 'f', head[5] = 't', head[6] = 'y', head[7] = 'p';
    }
    (void)core::sniff_format(head, "PNG");
  }
}

}  // namespace
