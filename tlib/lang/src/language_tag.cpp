/*
 * Maps a locale-like tag to a supported language code by splitting it at "-" and "_" and comparing
 * the pieces without regard to case. Chinese, Portuguese and a few alias codes are settled first;
 * other languages are looked up by their first piece alone.
 */
#include "tlib/language_tag.hpp"

#include <vector>

#include "tlib/text.hpp"

namespace tlib::lang {
namespace {

constexpr std::array<std::string_view, 19> PRIMARY_CODES = {
    "en", "de", "ja", "fr", "ko", "nl", "sv", "da", "nb", "es",
    "it", "ar", "pl", "tr", "id", "vi", "hi", "ru", "th"};
constexpr std::array<std::string_view, 4> TRADITIONAL_MARKERS = {"hant", "tw", "hk", "mo"};

}  // namespace

std::string_view normalize_language_tag(std::string_view tag) {
  const std::string_view t = tlib::trim_white_space(tag);
  std::vector<std::string_view> subtags;
  std::size_t start = 0;
  // Running to t.size() inclusive stores the last piece too, and gives empty input one empty
  // piece, so front() is valid.
  for (std::size_t i = 0; i <= t.size(); ++i) {
    if (i == t.size() || t[i] == '-' || t[i] == '_') {
      subtags.push_back(t.substr(start, i - start));
      start = i + 1;
    }
  }
  const std::string_view primary = subtags.front();
  const auto later_has = [&](std::string_view what) {
    for (std::size_t i = 1; i < subtags.size(); ++i)
      if (tlib::equals_ascii_ci(subtags[i], what)) return true;
    return false;
  };
  if (primary.size() == 2) {
    if (tlib::equals_ascii_ci(primary, "zh")) {
      for (auto m : TRADITIONAL_MARKERS)
        if (later_has(m)) return "zh-Hant";
      return "zh-Hans";
    }
    // "pt-PT" gives "pt-PT", while "pt" and "pt-AO" give "pt-BR".
    if (tlib::equals_ascii_ci(primary, "pt")) return later_has("pt") ? "pt-PT" : "pt-BR";
    if (tlib::equals_ascii_ci(primary, "no") || tlib::equals_ascii_ci(primary, "nn")) return "nb";
    if (tlib::equals_ascii_ci(primary, "in")) return "id";
  }
  // "en_US" matches "en" here; the returned view points to a literal, not into the argument.
  for (auto code : PRIMARY_CODES)
    if (tlib::equals_ascii_ci(primary, code)) return code;
  return "en";
}

}  // namespace tlib::lang
