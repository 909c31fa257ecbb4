// What a page and its caption look like for the theme setting and the system's light or dark
// mode: the finished style sheet, the root's "data-theme" and the caption's colours.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/colour_themes.hpp"
#include "bindings/tarvoui.hpp"

namespace app {

struct ThemeLook {
  bool system_dark = false;  // the media preference the page gets
  bool dark = false;         // the theme shown is a dark one
  std::string style_sheet;
  std::optional<std::string> data_theme;  // none: the sheet follows the media condition
  CaptionColours caption{false, 0};
};

// The palette both pages start from.
std::string_view embedded_palette_css();

ThemeLook theme_look(std::string_view theme_setting, bool system_dark, std::string_view base_sheet);

// The media preference and "data-theme" of one document (the sheet is the caller's).
void apply_theme_marks(ui::Document& document, const ThemeLook& look);

}  // namespace app
