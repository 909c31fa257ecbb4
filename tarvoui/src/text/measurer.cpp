/*
 * Estimates text width and vertical extents from the font size and letter spacing alone, through
 * two callbacks that ignore the user data and the atom table.
 */
#include "text/measurer.hpp"

#include "text/utf8.hpp"

namespace tui {
namespace {

constexpr std::uint32_t ZERO_WIDTH_SPACE = 0x200B;

float fallback_measure(void*, const AtomTable*, const FontDesc* font, const char* text, std::size_t length) {
  if (!font || !text) return 0.0f;
  float width = 0.0f;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  std::size_t i = 0;
  while (i < length) {
    std::size_t n = 1;
    const std::uint32_t c = utf8_decode(bytes + i, length - i, &n);
    i += n;
    if (c == ZERO_WIDTH_SPACE) continue;
    // At size 16 without spacing, a Latin letter adds 8 and a CJK character 16. Spacing is also
    // added after the last character.
    width += (is_cjk(c) ? font->size : font->size * 0.5f) + font->letter_spacing;
  }
  return width;
}

void fallback_metrics(void*, const AtomTable*, const FontDesc* font, float* ascent, float* descent) {
  const float size = font ? font->size : 0.0f;
  if (ascent) *ascent = 0.8f * size;
  if (descent) *descent = 0.2f * size;
}

}  // namespace

TextMeasurer fallback_text_measurer() { return TextMeasurer{nullptr, fallback_measure, fallback_metrics}; }

}  // namespace tui
