// Colour themes: the theme table, the palette block appended to the shared style sheet for the
// coloured themes, the "data-theme" rule and the caption colours each theme gives.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace app {

struct ThemeEntry {
  bool palette;
  std::uint32_t bg, surface, border, text, text_muted, btn_bg, hover;  // 0xRRGGBB
  std::string_view name;
  std::uint32_t accent;
  bool dark;
};

inline constexpr std::string_view SYSTEM_THEME = "system";

const std::array<ThemeEntry, 8>& theme_table();

// A theme name kept exactly (bytes, case-sensitive); anything else becomes "system".
std::string normalize_theme(std::string_view text);

// The row of that name; otherwise (as for "system") "dark" or "light" after the system mode.
const ThemeEntry& find_theme(std::string_view name, bool system_dark);

// Per channel round(a + (b − a) × t) in 32-bit floats, halves away from zero.
std::uint32_t blend_rgb(std::uint32_t a, std::uint32_t b, float t);

// Appends " --NAME: #rrggbb !important;".
void format_theme_value(std::string& text, std::string_view name, std::uint32_t colour);

// The ":root { ... }" block of a coloured theme, with its line feeds; empty without a palette.
std::string theme_palette_block(const ThemeEntry& theme);

// The complete style sheet for the theme: the base sheet, then the palette block when any.
std::string apply_theme_palette(std::string_view base_sheet, const ThemeEntry& theme);

// The root's "data-theme": none for the "system" setting (the sheet follows the media
// condition), else "dark" or "light" after the chosen theme.
std::optional<std::string_view> data_theme_for(std::string_view theme_setting, bool system_dark);

// What the captions receive on every refresh: the theme's background when it has a palette.
struct CaptionColours {
  bool background_set;
  std::uint32_t background;
};
CaptionColours caption_colours_for(const ThemeEntry& theme);

}  // namespace app
