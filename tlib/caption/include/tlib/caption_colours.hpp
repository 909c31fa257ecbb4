// The caption's colour rules, on 0xRRGGBB values.
#pragma once

#include <cstdint>

#include "tlib/caption_geometry.hpp"

namespace tlib {

inline constexpr std::uint32_t CAPTION_DARK_BACKGROUND = 0x202020;
inline constexpr std::uint32_t CAPTION_LIGHT_BACKGROUND = 0xFFFFFF;
inline constexpr std::uint32_t CLOSE_HOVER_FACE = 0xC42B1C;
inline constexpr std::uint32_t CLOSE_PRESSED_FACE = 0xC83C31;
inline constexpr std::uint32_t CLOSE_ACTIVE_GLYPH = 0xFFFFFF;
inline constexpr std::uint32_t DEFAULT_LINE_ACTIVE = 0x3D84DD;
inline constexpr std::uint32_t DEFAULT_LINE_INACTIVE = 0x6D6D6D;
inline constexpr std::uint32_t DARK_LINE = 0x3A3A3A;
inline constexpr std::uint32_t DARK_FRAME = 0x3A3A3A;
inline constexpr std::uint32_t LIGHT_FRAME_ACTIVE = 0xAAAAAA;
inline constexpr std::uint32_t LIGHT_FRAME_INACTIVE = 0xCCCCCC;

// Until the application has said which theme it runs, captions are dark.
std::uint32_t caption_theme_colour(bool theme_known, bool dark);
// Luminance R×299 + G×587 + B×114 below 128000.
bool is_dark_colour(std::uint32_t rgb);
std::uint32_t caption_text_colour(std::uint32_t background, bool active);
std::uint32_t contrast_colour(std::uint32_t background);
// Moves b toward a by p per cent, per channel.
std::uint32_t blend_toward(std::uint32_t a, std::uint32_t b, int percent);

struct ButtonColours {
  std::uint32_t face;
  std::uint32_t glyph;
};
ButtonColours caption_button_colours(CaptionButtonKind kind, bool hovered, bool pressed, std::uint32_t background,
                                     bool active);

struct LineColours {
  bool set = false;
  std::uint32_t active = DEFAULT_LINE_ACTIVE;
  std::uint32_t inactive = DEFAULT_LINE_INACTIVE;
};
std::uint32_t caption_line_colour(bool theme_known, bool dark, bool active, const LineColours& line,
                                  std::uint32_t background);
// The one-pixel frame around a frameless host.
std::uint32_t caption_frame_colour(bool dark, bool active, std::uint32_t background);

}  // namespace tlib
