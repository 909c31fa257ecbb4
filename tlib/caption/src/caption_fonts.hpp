// The caption's text font: the application's font at 12 pixels per 96 DPI.
#pragma once

#include <QApplication>
#include <QFont>

#include "tlib/caption_geometry.hpp"

namespace tlib {

inline constexpr int CAPTION_FONT_PIXELS_AT_96 = 12;

// `scale` divides the device size: 1 gives device pixels (for painting and measuring the band),
// the device scale gives logical pixels (for the owner's widgets).
inline QFont caption_font(int dpi, qreal scale) {
  QFont font = QApplication::font();
  const qreal pixels = scale_for_dpi(CAPTION_FONT_PIXELS_AT_96, dpi) / scale;
  font.setPixelSize(std::max(1, static_cast<int>(pixels + 0.5)));
  return font;
}

}  // namespace tlib
