// The button glyphs, drawn with QPainter in device pixels: minimise, maximise, restore and
// close shapes, the image button's two alpha masks and the search magnifier.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRect>

#include "tlib/caption_geometry.hpp"

namespace tlib {

// An 8-bit alpha mask of the image button: variant 0 two sliders (settings), 1 a plus sign, at
// 16, 20, 24 or 32 pixels square.
const QImage& image_button_mask(int variant, int size);

void draw_caption_glyph(QPainter& painter, CaptionButtonKind kind, bool zoomed, const QRect& button, int dpi,
                        QColor colour, int image_variant);

}  // namespace tlib
