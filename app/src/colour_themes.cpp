#include "app/colour_themes.hpp"

#include <cmath>

namespace app {
namespace {

constexpr std::uint32_t WHITE = 0xffffff;

// Shares of the second colour in the derived palette values.
constexpr float SCROLL_THUMB = 0.18f, SCROLL_THUMB_HOVER = 0.32f, DISABLED = 0.35f, ACCENT_HOT = 0.12f;
constexpr float NAV_ON_BG_DARK = 0.25f, NAV_ON_BG_LIGHT = 0.16f;
constexpr float NAV_ON_BORDER_DARK = 0.5f, NAV_ON_BORDER_LIGHT = 0.38f;
constexpr float SEL_BG_DARK = 0.35f, SEL_BG_LIGHT = 0.25f;

constexpr std::array<ThemeEntry, 8> THEMES = {{
    {false, 0, 0, 0, 0, 0, 0, 0, "light", 0x3b82f6, false},
    {false, 0, 0, 0, 0, 0, 0, 0, "dark", 0x3b82f6, true},
    {true, 0xf7f5fc, 0xece8f6, 0xd9d2ea, 0x2a2438, 0x857c99, 0xfbfaff, 0xe2dcf2, "lavender", 0x7c5cd6, false},
    {true, 0xf3faf7, 0xe4f2ec, 0xcde4da, 0x1d2e27, 0x7a978b, 0xf9fdfb, 0xd8ece3, "mint", 0x10a37f, false},
    {true, 0xf8f1e3, 0xefe4cf, 0xdccdb0, 0x3b2f22, 0x8f7d66, 0xfbf6ec, 0xe8dbc2, "sepia", 0xb5651d, false},
    {true, 0xfdf5f8, 0xf8e6ee, 0xecd0dc, 0x33222a, 0x9c7b89, 0xfffafc, 0xf3dbe5, "pink", 0xd6457f, false},
    {true, 0x0f1626, 0x151e33, 0x26314d, 0xd8e0f0, 0x8592ad, 0x1c2640, 0x1f2a44, "midnight", 0x5b8def, true},
    {true, 0x142019, 0x1a2920, 0x2c3f33, 0xd6e5da, 0x8aa292, 0x213328, 0x22342a, "forest", 0x4caf7a, true},
}};

const ThemeEntry& theme_named(std::string_view name) {
  for (const auto& t : THEMES) {
    if (t.name == name) return t;
  }
  return THEMES[0];
}

}  // namespace

const std::array<ThemeEntry, 8>& theme_table() { return THEMES; }

std::string normalize_theme(std::string_view text) {
  for (const auto& t : THEMES) {
    if (t.name == text) return std::string(text);
  }
  return std::string(SYSTEM_THEME);
}

const ThemeEntry& find_theme(std::string_view name, bool system_dark) {
  for (const auto& t : THEMES) {
    if (t.name == name) return t;
  }
  return theme_named(system_dark ? "dark" : "light");
}

std::uint32_t blend_rgb(std::uint32_t a, std::uint32_t b, float t) {
  std::uint32_t out = 0;
  for (int shift : {16, 8, 0}) {
    const auto ac = static_cast<float>((a >> shift) & 0xFF);
    const auto bc = static_cast<float>((b >> shift) & 0xFF);
    const float v = ac + (bc - ac) * t;
    out |= static_cast<std::uint32_t>(std::lround(v)) << shift;  // lround: halves away from zero
  }
  return out;
}

void format_theme_value(std::string& text, std::string_view name, std::uint32_t colour) {
  static constexpr char HEX[] = "0123456789abcdef";
  text += " --";
  text += name;
  text += ": #";
  for (int shift = 20; shift >= 0; shift -= 4) text += HEX[(colour >> shift) & 0xF];
  text += " !important;";
}

std::string theme_palette_block(const ThemeEntry& e) {
  if (!e.palette) return {};
  std::string block = "\n:root {";
  format_theme_value(block, "accent", e.accent);
  format_theme_value(block, "bg", e.bg);
  format_theme_value(block, "surface", e.surface);
  format_theme_value(block, "border", e.border);
  format_theme_value(block, "text", e.text);
  format_theme_value(block, "text-muted", e.text_muted);
  format_theme_value(block, "btn-bg", e.btn_bg);
  format_theme_value(block, "hover", e.hover);
  format_theme_value(block, "scroll-thumb", blend_rgb(e.bg, e.text, SCROLL_THUMB));
  format_theme_value(block, "scroll-thumb-hover", blend_rgb(e.bg, e.text, SCROLL_THUMB_HOVER));
  format_theme_value(block, "nav-on-bg", blend_rgb(e.bg, e.accent, e.dark ? NAV_ON_BG_DARK : NAV_ON_BG_LIGHT));
  format_theme_value(block, "nav-on-border",
                     blend_rgb(e.bg, e.accent, e.dark ? NAV_ON_BORDER_DARK : NAV_ON_BORDER_LIGHT));
  format_theme_value(block, "accent-hot", blend_rgb(e.accent, WHITE, ACCENT_HOT));
  format_theme_value(block, "accent-contrast", WHITE);
  format_theme_value(block, "sel-bg", blend_rgb(e.bg, e.accent, e.dark ? SEL_BG_DARK : SEL_BG_LIGHT));
  format_theme_value(block, "sel-text", e.text);
  format_theme_value(block, "disabled", blend_rgb(e.bg, e.text, DISABLED));
  block += " }\n";
  return block;
}

std::string apply_theme_palette(std::string_view base_sheet, const ThemeEntry& theme) {
  std::string sheet(base_sheet);
  sheet += theme_palette_block(theme);
  return sheet;
}

std::optional<std::string_view> data_theme_for(std::string_view theme_setting, bool system_dark) {
  if (theme_setting == SYSTEM_THEME) return std::nullopt;
  return find_theme(theme_setting, system_dark).dark ? "dark" : "light";
}

CaptionColours caption_colours_for(const ThemeEntry& theme) { return {theme.palette, theme.bg}; }

}  // namespace app
