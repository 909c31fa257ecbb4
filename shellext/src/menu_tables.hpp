// What both menu handlers and the file-manager faces share: the accepted extensions, the four
// targets, the menu texts per language and the selection rule.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qx {

inline constexpr std::array<std::string_view, 15> ACCEPTED_EXTENSIONS = {
    ".jpg", ".jpeg", ".png",  ".gif",  ".bmp",  ".raw", ".psd", ".pdf",
    ".svg", ".tga",  ".webp", ".heic", ".avif", ".tif", ".tiff"};

struct MenuTarget {
  std::string_view label;     // shown
  std::string_view argument;  // on the command line
};
inline constexpr std::array<MenuTarget, 4> MENU_TARGETS = {
    {{"WebP", "WEBP"}, {"PNG", "PNG"}, {"JPG", "JPG"}, {"PDF", "PDF"}}};

struct MenuLanguageRow {
  std::uint16_t primary;      // primary language identifier, as in a Windows LANGID
  std::uint16_t sublanguage;  // 0: any
  std::string_view title;
  std::string_view item_format;  // one "%s" for the target label
  // The locale keys of desktop files and xml:lang for this row ("" for the default row).
  std::string_view locale_keys;  // ';'-separated
};
extern const std::array<MenuLanguageRow, 25> MENU_LANGUAGES;

// The language identifier (primary | sublanguage << 10) of a locale name such as "zh-TW",
// "pt_BR.UTF-8" or "ko"; 0 for a language without one here.
std::uint16_t language_id_of(std::string_view locale_name);
// The first row matching the identifier, else row 0.
const MenuLanguageRow& find_menu_strings(std::uint16_t language_id);
// The row of the user's display language (LC_ALL, LC_MESSAGES, LANG).
const MenuLanguageRow& find_menu_strings();

std::string format_menu_item(std::string_view format, std::string_view label);
// The last component's extension from its last dot, ASCII letters lower-cased; "" without one.
std::string file_extension(std::string_view path);
// Not empty, no folder, and every extension one of ACCEPTED_EXTENSIONS.
bool has_convertible_file(const std::vector<std::string>& paths);

}  // namespace qx
