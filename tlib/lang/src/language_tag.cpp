#include "tlib/language_tag.hpp"

#include <vector>

namespace tlib::lang {
namespace {

constexpr std::array<std::string_view, 19> PRIMARY_CODES = {
    "en", "de", "ja", "fr", "ko", "nl", "sv", "da", "nb", "es",
    "it", "ar", "pl", "tr", "id", "vi", "hi", "ru", "th"};
constexpr std::array<std::string_view, 4> TRADITIONAL_MARKERS = {"hant", "tw", "hk", "mo"};

bool equals_ascii_ci(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Length in bytes of a Unicode White_Space character starting at s[i], or 0.
std::size_t white_space_at(std::string_view s, std::size_t i) {
  const auto b = [&](std::size_t k) { return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0u; };
  const unsigned c0 = b(0);
  if ((c0 >= 0x09 && c0 <= 0x0D) || c0 == 0x20) return 1;
  if (c0 == 0xC2 && (b(1) == 0x85 || b(1) == 0xA0)) return 2;
  if (c0 == 0xE1 && b(1) == 0x9A && b(2) == 0x80) return 3;  // U+1680
  if (c0 == 0xE2 && b(1) == 0x80 && ((b(2) >= 0x80 && b(2) <= 0x8A) || b(2) == 0xA8 || b(2) == 0xA9 || b(2) == 0xAF))
    return 3;                                                 // U+2000-200A, 2028, 2029, 202F
  if (c0 == 0xE2 && b(1) == 0x81 && b(2) == 0x9F) return 3;  // U+205F
  if (c0 == 0xE3 && b(1) == 0x80 && b(2) == 0x80) return 3;  // U+3000
  return 0;
}

std::string_view trim_white_space(std::string_view s) {
  for (std::size_t n; !s.empty() && (n = white_space_at(s, 0)) != 0;) s.remove_prefix(n);
  // Trailing: walk forward and remember where the last non-space ended.
  std::size_t end = 0;
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t n = white_space_at(s, i);
    if (n == 0) {
      ++i;
      end = i;
    } else {
      i += n;
    }
  }
  return s.substr(0, end);
}

}  // namespace

std::string_view normalize_language_tag(std::string_view tag) {
  const std::string_view t = trim_white_space(tag);
  std::vector<std::string_view> subtags;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= t.size(); ++i) {
    if (i == t.size() || t[i] == '-' || t[i] == '_') {
      subtags.push_back(t.substr(start, i - start));
      start = i + 1;
    }
  }
  const std::string_view primary = subtags.front();
  const auto later_has = [&](std::string_view what) {
    for (std::size_t i = 1; i < subtags.size(); ++i)
      if (equals_ascii_ci(subtags[i], what)) return true;
    return false;
  };
  if (primary.size() == 2) {
    if (equals_ascii_ci(primary, "zh")) {
      for (auto m : TRADITIONAL_MARKERS)
        if (later_has(m)) return "zh-Hant";
      return "zh-Hans";
    }
    if (equals_ascii_ci(primary, "pt")) return later_has("pt") ? "pt-PT" : "pt-BR";
    if (equals_ascii_ci(primary, "no") || equals_ascii_ci(primary, "nn")) return "nb";
    if (equals_ascii_ci(primary, "in")) return "id";
  }
  for (auto code : PRIMARY_CODES)
    if (equals_ascii_ci(primary, code)) return code;
  return "en";
}

}  // namespace tlib::lang
