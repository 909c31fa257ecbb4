// The colour themes: every coloured theme's palette declarations against values worked out
// independently (32-bit float blends, halves away from zero), the names, the attribute rule
// and the caption colours.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/colour_themes.hpp"

namespace {

const std::vector<std::string> DECLARATION_ORDER = {
    "accent",    "bg",        "surface",   "border",        "text",       "text-muted",
    "btn-bg",    "hover",     "scroll-thumb", "scroll-thumb-hover", "nav-on-bg", "nav-on-border",
    "accent-hot", "accent-contrast", "sel-bg", "sel-text", "disabled"};

// In declaration order.
const std::map<std::string, std::vector<std::string>> EXPECTED_PALETTES = {
    {"lavender", {"7c5cd6", "f7f5fc", "ece8f6", "d9d2ea", "2a2438", "857c99", "fbfaff", "e2dcf2", "d2cfd9",
                  "b5b2bd", "e3ddf6", "c8bbee", "8c70db", "ffffff", "d8cff3", "2a2438", "afacb7"}},
    {"mint", {"10a37f", "f3faf7", "e4f2ec", "cde4da", "1d2e27", "7a978b", "f9fdfb", "d8ece3", "ccd5d2", "afb9b4",
              "cfece4", "9dd9c9", "2dae8e", "ffffff", "bae4d9", "1d2e27", "a8b3ae"}},
    {"sepia", {"b5651d", "f8f1e3", "efe4cf", "dccdb0", "3b2f22", "8f7d66", "fbf6ec", "e8dbc2", "d6cec0", "bcb3a5",
               "eddbc3", "dfbc98", "be7738", "ffffff", "e7ceb2", "3b2f22", "b6ad9f"}},
    {"pink", {"d6457f", "fdf5f8", "f8e6ee", "ecd0dc", "33222a", "9c7b89", "fffafc", "f3dbe5", "d9cfd3", "bcb1b6",
              "f7d9e5", "eeb2ca", "db5b8e", "ffffff", "f3c9da", "33222a", "b6abb0"}},
    {"midnight", {"5b8def", "0f1626", "151e33", "26314d", "d8e0f0", "8592ad", "1c2640", "1f2a44", "333a4a",
                  "4f5767", "223458", "35528b", "6f9bf1", "ffffff", "2a406c", "d8e0f0", "555d6d"}},
    {"forest", {"4caf7a", "142019", "1a2920", "2c3f33", "d6e5da", "8aa292", "213328", "22342a", "37433c", "525f57",
                "224431", "30684a", "61b98a", "ffffff", "28523b", "d6e5da", "58655d"}},
};

TEST(ColourThemes, EveryPaletteDeclarationHasItsValue) {
  const std::string base = "html { color: var(--text); }";
  for (const auto& theme : app::theme_table()) {
    SCOPED_TRACE(std::string(theme.name));
    const std::string sheet = app::apply_theme_palette(base, theme);
    ASSERT_EQ(sheet.rfind(base, 0), 0u);
    const std::string block = sheet.substr(base.size());
    const auto expected = EXPECTED_PALETTES.find(std::string(theme.name));
    if (expected == EXPECTED_PALETTES.end()) {
      EXPECT_FALSE(theme.palette);
      EXPECT_EQ(block, "");  // light and dark come from the sheet alone
      continue;
    }
    ASSERT_TRUE(theme.palette);
    ASSERT_EQ(block.rfind("\n:root {", 0), 0u);
    ASSERT_TRUE(block.ends_with(" }\n"));
    std::string wanted = "\n:root {";
    for (std::size_t i = 0; i < DECLARATION_ORDER.size(); ++i) {
      wanted += " --" + DECLARATION_ORDER[i] + ": #" + expected->second[i] + " !important;";
    }
    wanted += " }\n";
    EXPECT_EQ(block, wanted);
  }
}

TEST(ColourThemes, BlendRounding) {
  EXPECT_EQ(app::blend_rgb(0x123456, 0xabcdef, 0.0f), 0x123456u);
  EXPECT_EQ(app::blend_rgb(0x123456, 0xabcdef, 1.0f), 0xabcdefu);
  // Halves round away from zero, upwards and downwards.
  EXPECT_EQ(app::blend_rgb(0x000000, 0x010305, 0.5f), 0x010203u);
  EXPECT_EQ(app::blend_rgb(0x010305, 0x000000, 0.5f), 0x010203u);
  // midnight's nav-on-bg, by hand: 0x0f + (0x5b − 0x0f) × 0.25 = 34 = 0x22, 0x16 + 0x77 × 0.25 = 51.75,
  // 0x26 + 0xc9 × 0.25 = 88.25.
  EXPECT_EQ(app::blend_rgb(0x0f1626, 0x5b8def, 0.25f), 0x223458u);
}

TEST(ColourThemes, NamesAreExact) {
  struct Case {
    const char* stored;
    const char* normalised;
  };
  for (const Case c : {Case{"mint", "mint"}, Case{"Mint", "system"}, Case{"", "system"}, Case{"system", "system"},
                       Case{"forest ", "system"}, Case{"dark", "dark"}}) {
    EXPECT_EQ(app::normalize_theme(c.stored), c.normalised) << c.stored;
  }
  EXPECT_EQ(app::find_theme("system", true).name, "dark");
  EXPECT_EQ(app::find_theme("system", false).name, "light");
  EXPECT_EQ(app::find_theme("sepia", true).name, "sepia");
}

TEST(ColourThemes, DataThemeAndCaptionColours) {
  // "system" leaves the attribute out whatever the system mode is.
  EXPECT_EQ(app::data_theme_for("system", true), std::nullopt);
  EXPECT_EQ(app::data_theme_for("system", false), std::nullopt);
  // "light" while the system is dark still says light.
  EXPECT_EQ(app::data_theme_for("light", true), "light");
  for (const char* light : {"lavender", "mint", "sepia", "pink"}) EXPECT_EQ(app::data_theme_for(light, true), "light");
  for (const char* dark : {"dark", "midnight", "forest"}) EXPECT_EQ(app::data_theme_for(dark, false), "dark");

  const auto midnight = app::caption_colours_for(app::find_theme("midnight", false));
  EXPECT_TRUE(midnight.background_set);
  EXPECT_EQ(midnight.background, 0x0f1626u);
  // Without a palette the caption keeps its own light or dark colour.
  EXPECT_FALSE(app::caption_colours_for(app::find_theme("system", true)).background_set);
}

}  // namespace
