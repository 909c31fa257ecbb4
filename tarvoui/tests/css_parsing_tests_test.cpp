// Our An+B and colour parsers against the public css-parsing-tests tables.
// Entries are filtered by the rules below; each filter is a documented way in
// which the dialect deliberately differs from CSS, never a way to hide a fault.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "css/basic_values.hpp"
#include "css/selector.hpp"
#include "css/tokenizer.hpp"

namespace tui {
namespace {

nlohmann::json load(const char* name) {
  const std::string path = std::string(QV_TESTDATA_DIR) + "/css-parsing-tests/" + name;
  std::ifstream in(path);
  if (!in) return nlohmann::json();
  return nlohmann::json::parse(in);
}

// Escapes and comments are outside the dialect: identifiers have no escapes,
// and an An+B text is taken as raw bytes (a comment is not removed).
bool uses_escape_or_comment(const std::string& s) {
  return s.find('\\') != std::string::npos || s.find("/*") != std::string::npos;
}

std::string trimmed(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\n\f\r");
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(" \t\n\f\r") - b + 1);
}

TEST(CssParsingTests, AnPlusB) {
  const nlohmann::json table = load("An+B.json");
  if (table.is_null()) GTEST_SKIP() << "css-parsing-tests not present";
  std::map<std::string, int> excluded;
  int compared = 0;
  for (size_t i = 0; i + 1 < table.size(); i += 2) {
    const std::string input = table[i];
    const nlohmann::json& want = table[i + 1];
    if (uses_escape_or_comment(input)) {
      ++excluded["escape or comment"];
      continue;
    }
    int16_t a = 0, b = 0;
    const bool ok = parse_nth(input.data(), input.size(), a, b);
    if (want.is_null() && ok && trimmed(input).find_first_of(" \t\n") != std::string::npos) {
      // The dialect removes all white space first, so "+ 2" and "3 n" read as "+2" and "3n".
      ++excluded["white space inside An+B"];
      continue;
    }
    if (!want.is_null() && (std::abs(want[0].get<double>()) > 32767 || std::abs(want[1].get<double>()) > 32767)) {
      ++excluded["beyond the 16-bit range (rejected on purpose)"];
      EXPECT_FALSE(ok) << input;
      continue;
    }
    ++compared;
    if (want.is_null()) {
      EXPECT_FALSE(ok) << "'" << input << "' should be rejected";
    } else {
      ASSERT_TRUE(ok) << "'" << input << "' should parse";
      EXPECT_EQ(a, want[0].get<int>()) << input;
      EXPECT_EQ(b, want[1].get<int>()) << input;
    }
  }
  EXPECT_GT(compared, 60);
  for (const auto& [why, n] : excluded) std::cout << "excluded " << n << ": " << why << "\n";
}

// The component syntax the dialect accepts beyond CSS Color 3 (checked only on
// entries that CSS rejects and we accept): components separated by commas,
// white space or "/" in any mix; three or four components for every rgb/hsl
// name; numbers and percentages mixed freely; a percentage alpha; an hsl hue
// in "deg" or as a percentage; saturation and lightness as plain numbers.
bool dialect_relaxation(const std::string& input) {
  TokenList list;
  if (!tokenize_value(input.data(), input.size(), list) || list.count < 1) return false;
  const CssToken& f = list.tokens[0];
  if (f.kind != TOK_FUNCTION) return false;
  std::string name(f.text, f.text_length);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const bool rgb = name == "rgb" || name == "rgba", hsl = name == "hsl" || name == "hsla";
  if (!rgb && !hsl) return false;
  std::vector<const CssToken*> comps;
  int separators = 0;
  for (int i = 1; i < list.count && list.tokens[i].kind != TOK_CLOSE_PAREN; ++i) {
    if (list.tokens[i].kind == TOK_COMMA) ++separators;
    else comps.push_back(&list.tokens[i]);
  }
  if (separators != static_cast<int>(comps.size()) - 1) return true;
  const bool wants_alpha = name.size() == 4;
  if (comps.size() == 4 && !wants_alpha) return true;
  if (comps.size() == 3 && wants_alpha) return true;
  if (comps.size() == 4 && comps[3]->kind == TOK_PERCENTAGE) return true;
  if (comps.size() < 3) return false;
  if (rgb) return (comps[0]->kind != comps[1]->kind) || (comps[1]->kind != comps[2]->kind);
  return comps[0]->kind != TOK_NUMBER || comps[1]->kind == TOK_NUMBER || comps[2]->kind == TOK_NUMBER;
}

uint32_t expected_channel(double v, double scale) {
  double x = v * scale;
  if (x < 0) x = 0;
  if (x > 255) x = 255;
  return static_cast<uint32_t>(std::lround(x));
}

void run_color_table(const char* file, double channel_scale) {
  const nlohmann::json table = load(file);
  if (table.is_null()) GTEST_SKIP() << "css-parsing-tests not present";
  std::map<std::string, int> excluded;
  int compared = 0;
  for (size_t i = 0; i + 1 < table.size(); i += 2) {
    const std::string input = table[i];
    const nlohmann::json& want = table[i + 1];
    if (uses_escape_or_comment(input)) {
      ++excluded["escape or comment"];
      continue;
    }
    TokenList list;
    uint32_t color = 0;
    int index = 0;
    const bool ok = tokenize_value(input.data(), input.size(), list) && list.count > 0 &&
                    parse_color(list, index, color) && index == list.count;
    if (want.is_null() && ok && dialect_relaxation(input)) {
      ++excluded["dialect's relaxed rgb()/hsl() component syntax"];
      continue;
    }
    ++compared;
    if (want.is_null()) {
      EXPECT_FALSE(ok) << "'" << input << "' should be rejected";
      continue;
    }
    ASSERT_TRUE(ok) << "'" << input << "' should parse";
    if (want.is_string()) {
      EXPECT_EQ(color, COLOR_CURRENT) << input;
      continue;
    }
    const uint32_t r = expected_channel(want[0].get<double>(), channel_scale);
    const uint32_t g = expected_channel(want[1].get<double>(), channel_scale);
    const uint32_t b = expected_channel(want[2].get<double>(), channel_scale);
    const uint32_t a = expected_channel(want[3].get<double>(), 255);
    auto near = [](uint32_t got, uint32_t exp) { return got + 1 >= exp && got <= exp + 1; };
    EXPECT_TRUE(near((color >> 16) & 0xFF, r) && near((color >> 8) & 0xFF, g) && near(color & 0xFF, b) &&
                near(color >> 24, a))
        << input << ": got " << std::hex << color << " want " << a << " " << r << " " << g << " " << b;
  }
  EXPECT_GT(compared, 40);
  for (const auto& [why, n] : excluded) std::cout << file << " excluded " << n << ": " << why << "\n";
}

TEST(CssParsingTests, Color3) { run_color_table("color3.json", 255); }
TEST(CssParsingTests, Color3Hsl) { run_color_table("color3_hsl.json", 255); }
TEST(CssParsingTests, Color3Keywords) { run_color_table("color3_keywords.json", 1); }

}  // namespace
}  // namespace tui
