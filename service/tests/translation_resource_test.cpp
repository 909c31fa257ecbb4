// The TPK1 resource: fixtures packed by wimlib (an independent XPRESS implementation, see
// fixtures/make_tpk1_fixtures.py) and damaged inputs, which must fail cleanly.
#include <gtest/gtest.h>

#include <cstring>

#include "qv/test_support.hpp"
#include "service/translation.hpp"
#include "service/translation_resource.hpp"
#include "service/xpress_huffman.hpp"

namespace {

using namespace service;
using Bytes = std::vector<std::uint8_t>;

const std::filesystem::path FIXTURES = QV_SERVICE_FIXTURES;

Bytes packed(std::string_view plain_text_for_header, const Bytes& stream) {
  Bytes out{'T', 'P', 'K', '1'};
  const auto n = static_cast<std::uint32_t>(plain_text_for_header.size());
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
  out.insert(out.end(), stream.begin(), stream.end());
  return out;
}

TEST(TranslationResource, FixturesDecodeToTheirText) {
  for (const char* name : {"translations_crlf", "long_matches"}) {
    SCOPED_TRACE(name);
    const Bytes resource = qv::test::read_bytes(FIXTURES / (std::string(name) + ".tpk1"));
    const std::string plain = qv::test::read_text(FIXTURES / (std::string(name) + ".txt"));
    ASSERT_FALSE(resource.empty());
    auto text = unpack_resource(resource);
    ASSERT_TRUE(text) << text.error();
    EXPECT_EQ(*text, plain);
  }
  // The packed table reads like the plain one, its mark and CR LF ends notwithstanding.
  auto text = unpack_resource(qv::test::read_bytes(FIXTURES / "translations_crlf.tpk1"));
  ASSERT_TRUE(text);
  EXPECT_EQ(TranslationTable::parse(*text).translate(text_key::EXIT, "de"), "Beenden");
}

TEST(TranslationResource, PlainForms) {
  struct Case {
    std::string resource;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"ko=a", "ko=a"},              // shorter than a header
      {"TPK", "TPK"},
      {"ko=가\nen=A\n", "ko=가\nen=A\n"},  // no magic
      {"tpk1abcdefgh", "tpk1abcdefgh"},  // the magic is case-sensitive
  };
  for (const auto& c : cases) {
    auto text = unpack_resource({reinterpret_cast<const std::uint8_t*>(c.resource.data()), c.resource.size()});
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, c.expected);
  }
  EXPECT_FALSE(unpack_resource({}));
}

// A table where only 'a' (0x61) and one match symbol have codes, one bit each: 'a' is 0, the
// match is 1. The match symbol 0x100 | offset_bits << 4 | length.
Bytes two_symbol_stream(unsigned match_symbol, std::uint16_t first_word) {
  Bytes s(256, 0);
  s[0x61 / 2] = 1 << 4;  // 0x61 is odd: the high nibble
  s[match_symbol / 2] |= (match_symbol % 2) ? 1 << 4 : 1;
  s.push_back(static_cast<std::uint8_t>(first_word));
  s.push_back(static_cast<std::uint8_t>(first_word >> 8));
  s.insert(s.end(), {0, 0, 0, 0});
  return s;
}

TEST(TranslationResource, DamagedInputsFailSafely) {
  const Bytes good = qv::test::read_bytes(FIXTURES / "translations_crlf.tpk1");
  const std::string plain = qv::test::read_text(FIXTURES / "translations_crlf.txt");
  ASSERT_GT(good.size(), 300u);
  struct Case {
    const char* what;
    Bytes resource;
  };
  std::vector<Case> cases;
  for (const std::size_t keep : {std::size_t{8}, std::size_t{100}, std::size_t{264}, good.size() / 2, good.size() - 8})
    cases.push_back({"truncated", Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(keep))});
  {
    Bytes over = good;
    std::fill(over.begin() + 8, over.begin() + 8 + 256, 0x11);  // 512 codes of one bit
    cases.push_back({"over-subscribed table", over});
  }
  {
    Bytes none = good;
    std::fill(none.begin() + 8, none.begin() + 8 + 256, 0);
    cases.push_back({"no codes", none});
  }
  {
    Bytes longer = good;
    const auto n = static_cast<std::uint32_t>(plain.size() + 200);  // more than the stream makes
    for (int i = 0; i < 4; ++i) longer[4 + i] = static_cast<std::uint8_t>(n >> (8 * i));
    cases.push_back({"count above the stream", longer});
  }
  {
    Bytes huge = good;
    huge[7] = 0xFF;
    cases.push_back({"absurd count", huge});
  }
  // First bit 1: a match at the very start reaches before the output.
  cases.push_back({"offset before the start", packed("aaaa", two_symbol_stream(0x100 | 2 << 4 | 1, 0x8000))});
  // "a" then a match of length 3 + 15 + 255 + ... asked for with a missing extension byte.
  cases.push_back({"match longer than the output", packed("aaaa", two_symbol_stream(0x100 | 0 << 4 | 14, 0x4000))});
  {
    Bytes s = two_symbol_stream(0x100 | 0 << 4 | 15, 0x4000);
    s.resize(256 + 4);  // the length byte is missing
    cases.push_back({"length byte missing", packed(std::string(40, 'a'), s)});
  }
  {
    // Flipped bits all through the stream: either an error or some output, never a fault.
    Bytes flipped = good;
    for (std::size_t i = 8 + 256; i < flipped.size(); i += 7) flipped[i] ^= 0x5A;
    cases.push_back({"flipped bits", flipped});
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto text = unpack_resource(c.resource);
    if (std::string_view(c.what) == "flipped bits") {
      if (text) {
        EXPECT_NE(*text, plain);
      }
      continue;
    }
    EXPECT_FALSE(text);
  }
}

TEST(TranslationResource, HandMadeMatchesDecode) {
  // 'a', then a match with offset 1 and length 3: "aaaa".
  auto out = xpress_huffman_decompress(two_symbol_stream(0x100 | 0 << 4 | 0, 0x4000), 4);
  ASSERT_TRUE(out) << out.error();
  EXPECT_EQ(std::string(out->begin(), out->end()), "aaaa");
}

TEST(TranslationResource, DamagedResourceLeavesTheKoreanTexts) {
  const TranslationTable empty;
  EXPECT_EQ(empty.translate(text_key::EXIT, "de"), text_key::EXIT);
}

}  // namespace
