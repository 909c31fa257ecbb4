// The measurer that matches the generated box test font (make_box_font.py): every code point
// is a 1 em box, ascent 0.8 em, descent 0.2 em.
#pragma once

#include <cstddef>

#include "text/measurer.hpp"

namespace tui_layout_test {

inline float box_measure(void*, const tui::AtomTable*, const tui::FontDesc* font, const char* text,
                         std::size_t length) {
  std::size_t code_points = 0;
  for (std::size_t i = 0; i < length; ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++code_points;
  }
  return static_cast<float>(code_points) * (font->size + font->letter_spacing);
}

inline void box_metrics(void*, const tui::AtomTable*, const tui::FontDesc* font, float* ascent, float* descent) {
  *ascent = 0.8f * font->size;
  *descent = 0.2f * font->size;
}

inline tui::TextMeasurer box_measurer() { return tui::TextMeasurer{nullptr, box_measure, box_metrics}; }

}  // namespace tui_layout_test
