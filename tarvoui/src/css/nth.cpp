// Pseudo-class names and the An+B micro-syntax.
#include <charconv>
#include <cstdint>
#include <limits>
#include <string_view>

#include "css/ascii.hpp"
#include "css/selector.hpp"

namespace tui {

// Translates the names and arguments of pseudo-classes for selectors. Names are looked up without
// regard to case in a table of bit masks, where unknown ones give 0 and the "only" forms combine a
// first and a last bit. parse_nth strips whitespace and lowers the text into a small buffer, then
// reads a step and an offset from it. Numbers are held in 64 bits until fits16 has approved them.
uint16_t pseudo_class_bit(const char* name, size_t length) {
  static constexpr struct { const char* name; uint16_t bits; } kTable[] = {
      {"hover", PC_HOVER},
      {"active", PC_ACTIVE},
      {"focus", PC_FOCUS},
      {"focus-visible", PC_FOCUS},
      {"disabled", PC_DISABLED},
      {"root", PC_ROOT},
      {"checked", PC_CHECKED},
      {"first-child", PC_FIRST_CHILD},
      {"last-child", PC_LAST_CHILD},
      {"only-child", PC_FIRST_CHILD | PC_LAST_CHILD},
      {"empty", PC_EMPTY},
      {"first-of-type", PC_FIRST_OF_TYPE},
      {"last-of-type", PC_LAST_OF_TYPE},
      {"only-of-type", PC_FIRST_OF_TYPE | PC_LAST_OF_TYPE},
      {"focus-within", PC_FOCUS_WITHIN},
      {"enabled", PC_ENABLED},
  };
  for (const auto& e : kTable)
    if (css_ascii::ieq(name, length, e.name)) return e.bits;
  return 0;
}

namespace {

constexpr size_t kMaxNthText = 31;

bool fits16(int64_t value) {
  return value >= std::numeric_limits<int16_t>::min() && value <= std::numeric_limits<int16_t>::max();
}

// Digits at text[pos..]; false when there are none or the value does not fit.
bool read_digits(const char* text, size_t length, size_t& pos, int64_t& value) {
  // Fails on an empty run of digits and on one too long for 64 bits, which from_chars reports as
  // an error.
  const size_t start = pos;
  while (pos < length && text[pos] >= '0' && text[pos] <= '9') ++pos;
  if (pos == start) return false;
  auto [end, ec] = std::from_chars(text + start, text + pos, value);
  return ec == std::errc() && end == text + pos;
}

}  // namespace

// Writes step and offset only on success: "2n+1" gives 2 and 1, "odd" gives the same, and "5"
// gives 0 and 5.
bool parse_nth(const char* text, size_t length, int16_t& step, int16_t& offset) {
  char s[kMaxNthText];
  size_t n = 0;
  for (size_t i = 0; i < length; ++i) {
    const char c = text[i];
    if (c == ' ' || c == '\t' || c == '\n') continue;
    // The limit counts characters left after whitespace is dropped, so "2n + 1" uses four.
    if (n == kMaxNthText) return false;
    s[n++] = css_ascii::lower(c);
  }
  const std::string_view v(s, n);
  if (v == "odd") {
    step = 2, offset = 1;
    return true;
  }
  if (v == "even") {
    step = 2, offset = 0;
    return true;
  }
  size_t p = 0;
  int64_t sign = 1;
  if (p < n && (s[p] == '+' || s[p] == '-')) sign = s[p++] == '-' ? -1 : 1;
  int64_t digits = 0;
  const bool have_digits = p < n && s[p] >= '0' && s[p] <= '9';
  if (have_digits && !read_digits(s, n, p, digits)) return false;
  if (p < n && s[p] == 'n') {
    ++p;
    // A missing number before "n" counts as 1, so "-n+3" gives step -1 and offset 3.
    const int64_t av = have_digits ? sign * digits : sign;
    int64_t bv = 0;
    if (p < n) {
      // What follows "n" must start with a sign, so "2n1" is refused.
      if (s[p] != '+' && s[p] != '-') return false;
      const int64_t bsign = s[p++] == '-' ? -1 : 1;
      if (!read_digits(s, n, p, bv) || p != n) return false;
      bv *= bsign;
    }
    // The range is checked after the sign is applied, so -32768 is accepted and 32768 is not.
    if (!fits16(av) || !fits16(bv)) return false;
    step = static_cast<int16_t>(av);
    offset = static_cast<int16_t>(bv);
    return true;
  }
  if (!have_digits || p != n) return false;
  const int64_t bv = sign * digits;
  if (!fits16(bv)) return false;
  step = 0;
  offset = static_cast<int16_t>(bv);
  return true;
}

}  // namespace tui
