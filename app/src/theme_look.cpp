#include "app/theme_look.hpp"

extern "C" const char qv_palette_css[];
extern "C" const char qv_palette_css_end[];

namespace app {

std::string_view embedded_palette_css() {
  return {qv_palette_css, static_cast<std::size_t>(qv_palette_css_end - qv_palette_css)};
}

ThemeLook theme_look(std::string_view theme_setting, bool system_dark, std::string_view base_sheet) {
  const std::string theme = normalize_theme(theme_setting);
  const ThemeEntry& entry = find_theme(theme, system_dark);
  ThemeLook look;
  look.system_dark = system_dark;
  look.dark = entry.dark;
  look.style_sheet = apply_theme_palette(base_sheet, entry);
  if (auto data_theme = data_theme_for(theme, system_dark)) look.data_theme = std::string(*data_theme);
  look.caption = caption_colours_for(entry);
  return look;
}

void apply_theme_marks(ui::Document& document, const ThemeLook& look) {
  document.set_media_preferences(look.system_dark, false);
  if (look.data_theme)
    (void)document.root().set_attribute("data-theme", *look.data_theme);
  else
    (void)document.root().remove_attribute("data-theme");
}

}  // namespace app
