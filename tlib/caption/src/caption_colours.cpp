/*
 * Derives the caption's colours from a background colour, the theme and the window's state.
 * Darkness of the background decides whether text and contrast are white or black, and blending
 * toward that contrast gives hover, pressed and line shades. Colours are packed as 0xRRGGBB, and
 * the arithmetic is integer and truncates.
 */
#include "tlib/caption_colours.hpp"

namespace tlib {
namespace {

// On the scale of is_dark_colour, whose weights sum to 1000: grey 127 gives 127000 and is dark,
// grey 128 gives 128000 and is light.
constexpr std::uint32_t DARK_LUMINANCE_LIMIT = 128000;
constexpr int HOVER_PERCENT = 13;
constexpr int PRESSED_PERCENT = 22;
constexpr int LINE_PERCENT = 18;

int channel(std::uint32_t rgb, int shift) { return static_cast<int>((rgb >> shift) & 0xFF); }

std::uint32_t rgb_of(int r, int g, int b) {
  return (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(g) << 8) | static_cast<std::uint32_t>(b);
}

template <class F>
std::uint32_t per_channel(std::uint32_t rgb, F f) {
  return rgb_of(f(channel(rgb, 16)), f(channel(rgb, 8)), f(channel(rgb, 0)));
}

}  // namespace

std::uint32_t caption_theme_colour(bool theme_known, bool dark) {
  // An unknown theme counts as dark, whatever the second argument says.
  if (!theme_known) return CAPTION_DARK_BACKGROUND;
  return dark ? CAPTION_DARK_BACKGROUND : CAPTION_LIGHT_BACKGROUND;
}

bool is_dark_colour(std::uint32_t rgb) {
  const std::uint32_t y = channel(rgb, 16) * 299u + channel(rgb, 8) * 587u + channel(rgb, 0) * 114u;
  return y < DARK_LUMINANCE_LIMIT;
}

std::uint32_t caption_text_colour(std::uint32_t background, bool active) {
  if (is_dark_colour(background)) {
    if (active) return 0xFFFFFF;
    // Mixes about 45% background with 55% white, so inactive text recedes: channel 32 becomes 154.
    return per_channel(background, [](int c) { return static_cast<int>((c * 235935LL + 73533075LL) / 524288); });
  }
  if (active) return 0x000000;
  // Keeps about 55% of each channel, a mix toward black: 255 becomes 140.
  return per_channel(background, [](int c) { return static_cast<int>((c * 288365LL) / 524288); });
}

std::uint32_t contrast_colour(std::uint32_t background) { return is_dark_colour(background) ? 0xFFFFFF : 0x000000; }

// Takes p percent of a and the rest of b, with p from 0 to 100. At 13, white over channel 32 gives
// (3315 + 2784) / 100 = 60.
std::uint32_t blend_toward(std::uint32_t a, std::uint32_t b, int p) {
  return rgb_of((p * channel(a, 16) - (p - 100) * channel(b, 16)) / 100,
                (p * channel(a, 8) - (p - 100) * channel(b, 8)) / 100,
                (p * channel(a, 0) - (p - 100) * channel(b, 0)) / 100);
}

ButtonColours caption_button_colours(CaptionButtonKind kind, bool hovered, bool pressed, std::uint32_t background,
                                     bool active) {
  const std::uint32_t text = caption_text_colour(background, active);
  // The close button's own colours ignore the background and activation, and pressed wins over
  // hovered.
  if (kind == CaptionButtonKind::close && (pressed || hovered)) {
    return {pressed ? CLOSE_PRESSED_FACE : CLOSE_HOVER_FACE, CLOSE_ACTIVE_GLYPH};
  }
  const std::uint32_t contrast = contrast_colour(background);
  if (pressed) return {blend_toward(contrast, background, PRESSED_PERCENT), text};
  if (hovered) return {blend_toward(contrast, background, HOVER_PERCENT), text};
  return {background, text};
}

std::uint32_t caption_line_colour(bool theme_known, bool dark, bool active, const LineColours& line,
                                  std::uint32_t background) {
  // With a known theme the owner's line colours are not used.
  if (theme_known) return blend_toward(contrast_colour(background), background, LINE_PERCENT);
  if (dark) return DARK_LINE;
  if (active) return line.set ? line.active : DEFAULT_LINE_ACTIVE;
  return line.set ? line.inactive : DEFAULT_LINE_INACTIVE;
}

std::uint32_t caption_frame_colour(bool dark, bool active, std::uint32_t background) {
  if (dark || is_dark_colour(background)) return DARK_FRAME;
  return active ? LIGHT_FRAME_ACTIVE : LIGHT_FRAME_INACTIVE;
}

}  // namespace tlib
