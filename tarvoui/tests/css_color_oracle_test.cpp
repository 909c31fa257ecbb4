// parse_color against headless Chromium on generated colour texts in the syntax both
// accept. Kept out of the corpus, because the dialect differs there on purpose: commas mixed
// with spaces, numbers mixed with percentages, hsl() hues in units other than deg or as
// percentages, color spaces other than srgb in color-mix(), and color-mix() percentages
// summing below 100 (the dialect keeps the alpha).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "css/basic_values.hpp"
#include "chromium_oracle.hpp"
#include "qv/test_support.hpp"

namespace tui {
namespace {

constexpr uint64_t kSeed = 0xC0105EED;
constexpr int kCases = 600;

// A xorshift generator. The state must not be zero, because shifts and xors would keep it at zero
// forever.
struct Rng {
  uint64_t s;
  uint32_t next() {
    s ^= s << 13, s ^= s >> 7, s ^= s << 17;
    return static_cast<uint32_t>(s >> 11);
  }
  // n must be positive, since it is used as a divisor.
  int below(int n) { return static_cast<int>(next() % static_cast<uint32_t>(n)); }
};

// Both bounds are inclusive. With frac set, about one number in three gains a single decimal
// digit, so an integer part of 110 can become 110.9 and pass hi slightly.
std::string num(Rng& r, int lo, int hi, bool frac) {
  std::string s = std::to_string(lo + r.below(hi - lo + 1));
  if (frac && r.below(3) == 0) s += "." + std::to_string(r.below(10));
  return s;
}

std::string alpha(Rng& r) {
  switch (r.below(3)) {
    case 0: return num(r, 0, 100, false) + "%";
    // The digits are appended without padding: 7 gives 0.7, not 0.007.
    case 1: return "0." + std::to_string(r.below(1000));
    default: return num(r, 0, 1, false);
  }
}

std::string simple_color(Rng& r) {
  static const char* const kNamed[] = {"red", "Blue", "rebeccapurple", "transparent", "goldenrod", "GREY"};
  // The unit is drawn once per colour so that all three channels share it, as mixing numbers with
  // percentages is one of the dialect's differences. Both ranges overshoot their limits on
  // purpose, which exercises clamping.
  const bool pct = r.below(2);
  auto channel = [&] { return pct ? num(r, -10, 110, true) + "%" : num(r, -20, 280, true); };
  switch (r.below(6)) {
    case 0: {
      static const char hex[] = "0123456789abcdefABCDEF";
      const int lengths[] = {3, 4, 6, 8};
      std::string s = "#";
      // There are 22 hex digits in both cases; the bound leaves out the array's terminating zero.
      for (int i = lengths[r.below(4)]; i > 0; --i) s += hex[r.below(22)];
      return s;
    }
    case 1: return kNamed[r.below(6)];
    case 2: {  // legacy comma syntax
      std::string s = r.below(2) ? "rgba(" : "rgb(";
      s += channel() + ", " + channel() + ", " + channel();
      // Index 3 is "a" in "rgba(" and "(" in "rgb(", so in this comma form the alpha is written
      // exactly when the name has the "a".
      if (s[3] == 'a') s += ", " + alpha(r);
      return s + ")";
    }
    case 3: {  // space syntax with an optional "/ alpha"
      std::string s = "rgb(" + channel() + " " + channel() + " " + channel();
      if (r.below(2)) s += " / " + alpha(r);
      return s + ")";
    }
    case 4: {
      // The hue runs below 0 and above 360 to exercise wrapping, while saturation and lightness
      // stay close to their valid range.
      std::string s = "hsl(" + num(r, -400, 800, true) + (r.below(2) ? "deg" : "") + ", " +
                      num(r, 0, 100, true) + "%, " + num(r, 0, 100, true) + "%";
      if (r.below(2)) s += ", " + alpha(r);
      return s + ")";
    }
    default: {
      std::string s = "hsl(" + num(r, 0, 360, false) + " " + num(r, 0, 100, false) + "% " +
                      num(r, 0, 100, false) + "%";
      if (r.below(2)) s += " / " + alpha(r);
      return s + ")";
    }
  }
}

std::string generate(Rng& r) {
  if (r.below(12) == 0) {
    static const char* const kInvalid[] = {"#12345", "rgb(1, 2)", "hsl(1, 2%)", "notacolor", "rgb(1 2 3 4 5)",
                                           "#ggg", "hsl(10, 50%, 50%, 1, 2)", "rgb(1, 2, light)"};
    return kInvalid[r.below(8)];
  }
  if (r.below(5) != 0) return simple_color(r);
  std::string s = "color-mix(in srgb, " + simple_color(r);
  // Form 0 writes no percentage, form 1 puts one on the first colour and form 2 on the second. At
  // most one is ever written, so the other side is implied and the sum cannot fall below 100,
  // where the dialect differs.
  const int form = r.below(3);
  const int p = r.below(101);
  if (form == 1) s += " " + std::to_string(p) + "%";
  s += ", " + simple_color(r);
  if (form == 2) s += " " + std::to_string(100 - p) + "%";
  return s + ")";
}

// An invalid colour leaves the style property empty, which the page reports as null. Clearing it
// before each input keeps an earlier colour from passing for a valid answer. The RESULT and END
// markers delimit the JSON in the page's text.
const char* const kPage = R"HTML(<!DOCTYPE html><html><body><div id="probe"></div><pre id="out"></pre><script>
const inputs = JSON.parse(document.getElementById("data").textContent);
const probe = document.getElementById("probe");
const out = inputs.map(text => {
  probe.style.color = "";
  probe.style.color = text;
  if (probe.style.color === "") return null;
  return getComputedStyle(probe).color;
});
document.getElementById("out").textContent = "RESULT" + JSON.stringify(out) + "END";
</script></body></html>)HTML";

// "rgb(r, g, b)", "rgba(r, g, b, a)" or "color(srgb r g b / a)" as 0..255 channels and alpha.
bool parse_serialized(const std::string& s, double v[4]) {
  std::vector<double> nums;
  // Searching backwards from position 0 can only match at the start, so this is a prefix test.
  const bool unit = s.rfind("color(", 0) == 0;
  for (size_t i = 0; i < s.size();) {
    if ((s[i] >= '0' && s[i] <= '9') || s[i] == '.' || s[i] == '-') {
      size_t used = 0;
      // stod reports how many characters it used, so an exponent such as 1e-05 is consumed as one
      // number.
      nums.push_back(std::stod(s.substr(i), &used));
      i += used;
    } else {
      ++i;
    }
  }
  if (nums.size() < 3) return false;
  // The color(srgb ...) form has channels from 0 to 1, so 0.5 becomes 127.5; the rgb forms are
  // already on the byte scale.
  for (int k = 0; k < 3; ++k) v[k] = unit ? nums[k] * 255 : nums[k];
  // Alpha is written as 0 to 1 in both forms and left out when opaque, hence the default of 255.
  v[3] = nums.size() > 3 ? nums[3] * 255 : 255;
  return true;
}

TEST(CssColorOracle, ParseColorAgreesWithChromium) {
  const std::string chromium = tui_oracle::chromium_binary();
  if (chromium.empty()) GTEST_SKIP() << "chromium is not installed";
  Rng rng{kSeed};
  std::vector<std::string> inputs;
  for (int i = 0; i < kCases; ++i) inputs.push_back(generate(rng));
  std::string page = kPage;
  // The data element goes in front of the page's script, which reads it as soon as it runs.
  page.insert(page.find("<script>"),
              "<script type=\"application/json\" id=\"data\">" + nlohmann::json(inputs).dump() + "</script>");
  const auto answer = tui_oracle::run_chromium_page(chromium, page);
  ASSERT_TRUE(answer.result) << answer.err;
  const nlohmann::json& oracle = *answer.result;
  ASSERT_EQ(oracle.size(), inputs.size());
  int valid = 0;
  for (size_t i = 0; i < inputs.size(); ++i) {
    TokenList list;
    uint32_t color = 0;
    int index = 0;
    // Acceptance also requires that parse_color used every token. Without the index check, a valid
    // colour followed by leftovers would count as valid.
    const bool ok = tokenize_value(inputs[i].data(), inputs[i].size(), list) && parse_color(list, index, color) &&
                    index == list.count;
    if (oracle[i].is_null()) {
      EXPECT_FALSE(ok) << inputs[i];
      continue;
    }
    ++valid;
    ASSERT_TRUE(ok) << inputs[i] << " -> " << oracle[i];
    double want[4];
    ASSERT_TRUE(parse_serialized(oracle[i].get<std::string>(), want)) << oracle[i];
    // The colour is packed as ARGB with alpha in the top byte, while the expected values are
    // ordered red, green, blue, alpha.
    const double got[4] = {static_cast<double>((color >> 16) & 0xFF), static_cast<double>((color >> 8) & 0xFF),
                           static_cast<double>(color & 0xFF), static_cast<double>(color >> 24)};
    // A difference of 1 is allowed for rounding: an alpha of 0.5 scales to 127.5, so both 127 and
    // 128 pass.
    for (int k = 0; k < 4; ++k)
      EXPECT_LE(std::fabs(got[k] - std::clamp(want[k], 0.0, 255.0)), 1.0)
          << inputs[i] << " channel " << k << ": got " << got[k] << ", Chromium " << oracle[i];
  }
  // Agreement on rejected inputs alone would prove little, so more than 300 of the 600 have to be
  // real colours.
  EXPECT_GT(valid, kCases / 2);
  std::cout << valid << " of " << kCases << " inputs valid for both\n";
}

}  // namespace
}  // namespace tui
