// The translation table (Korean source texts as keys, 23 languages) and the language choice.
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tlib/language_tag.hpp"

namespace core {

using tlib::lang::LANGUAGE_CODES;
inline constexpr std::size_t LANGUAGE_COUNT = LANGUAGE_CODES.size();

struct TranslationTable {
  std::vector<std::array<std::optional<std::string>, LANGUAGE_COUNT>> groups;
  std::unordered_map<std::string, std::size_t> map;  // any language's text -> group
};

// The table text built into the library.
std::string_view embedded_translations();
TranslationTable build_translation_table(std::string_view text);
TranslationTable build_translation_table();

std::string tr(std::string_view text);
std::string tr_format(std::string_view key, std::initializer_list<std::string_view> args);
std::string tr_format(std::string_view key, const std::vector<std::string>& args);

void set_language(std::string_view code);
std::size_t current_language();
bool is_rtl();

std::optional<std::string_view> lang_from_system(std::string_view name);
std::string_view supported_language(std::string_view tag);
std::string_view pick_language(std::optional<std::string_view> saved, std::string_view system_name,
                               std::string_view fallback_tag);

// The user's locale from LC_ALL, LC_MESSAGES or LANG (the first one set), without its codeset
// and modifier ("zh_TW.UTF-8@x" gives "zh_TW"); empty when none is set.
std::string system_language_name();

}  // namespace core
