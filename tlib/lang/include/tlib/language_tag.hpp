#pragma once

#include <array>
#include <string_view>

namespace tlib::lang {

// The 23 language codes of the program, in their fixed order ("th" last).
inline constexpr std::array<std::string_view, 23> LANGUAGE_CODES = {
    "en", "de", "ja", "fr", "ko", "zh-Hans", "zh-Hant", "nl", "sv", "da", "nb", "es",
    "it", "pt-BR", "pt-PT", "ar", "pl", "tr", "id", "vi", "hi", "ru", "th"};

// Maps any tag or locale-like text to one of LANGUAGE_CODES; "en" when nothing matches.
// The result points into static storage.
std::string_view normalize_language_tag(std::string_view tag);

}  // namespace tlib::lang
