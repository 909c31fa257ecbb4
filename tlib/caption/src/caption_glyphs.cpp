/*
 * Draws the caption's button glyphs with a painter in device pixels, centred in the button's
 * rectangle. Line glyphs share a box and a whole-pixel pen, both scaled from the DPI. The image
 * button instead uses an alpha mask, drawn once for each variant and size, cached, and tinted at
 * each draw.
 */
#include "caption_glyphs.hpp"

#include <QPainterPath>

#include <array>
#include <cmath>
#include <map>

namespace tlib {
namespace {

constexpr int GLYPH_BOX_AT_96 = 10;
constexpr int RESTORE_SHIFT_AT_96 = 2;
// Close diagonals stay crisp below this pen width.
constexpr qreal CLOSE_SMOOTH_PEN = 1.5;
// The magnifier is laid out on a 24-unit square.
constexpr qreal SEARCH_UNITS = 24.0;

// Integer division makes the pen grow in whole steps: 1 up to 191 DPI, 2 from 192.
int pen_width_for(int dpi) { return std::max(1, dpi / DEFAULT_DPI); }

QImage make_mask(int variant, int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal u = size / 16.0;  // the drawings are laid out on a 16-unit square
  p.setPen(QPen(Qt::black, 1.25 * u, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  if (variant == 0) {
    // Two sliders: rails with a knob on each.
    p.drawLine(QPointF(2 * u, 5 * u), QPointF(14 * u, 5 * u));
    p.drawLine(QPointF(2 * u, 11 * u), QPointF(14 * u, 11 * u));
    // The colour does not matter, since the conversion below keeps only alpha: the white knobs are
    // as solid in the mask as the black rails.
    p.setBrush(Qt::white);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawEllipse(QPointF(10 * u, 5 * u), 2 * u, 2 * u);
    p.drawEllipse(QPointF(6 * u, 11 * u), 2 * u, 2 * u);
  } else {
    p.drawLine(QPointF(8 * u, 2.5 * u), QPointF(8 * u, 13.5 * u));
    p.drawLine(QPointF(2.5 * u, 8 * u), QPointF(13.5 * u, 8 * u));
  }
  // The painter has to finish with the image before it is converted.
  p.end();
  // Keep only the coverage: any painted pixel is part of the mask.
  return image.convertToFormat(QImage::Format_Alpha8);
}

QRectF glyph_box(const QRect& button, int dpi, qreal pen) {
  // Rounded to whole pixels so that opposite edges are equally sharp: 10 at 96 DPI, 15 at 144.
  const qreal side = std::round(GLYPH_BOX_AT_96 * dpi / qreal(DEFAULT_DPI));
  // An odd pen width sits on pixel centres.
  const qreal shift = (static_cast<int>(pen) % 2) ? 0.5 : 0.0;
  // A 46 × 32 button at the origin gives a box at (18.5, 11.5) at 96 DPI, so a one-pixel line
  // fills column 18 instead of smearing over two.
  const qreal left = std::floor(button.left() + (button.width() - side) / 2) + shift;
  const qreal top = std::floor(button.top() + (button.height() - side) / 2) + shift;
  return QRectF(left, top, side, side);
}

}  // namespace

// Only the lowest bit of the variant counts, so 3 shares the mask of 1. The returned reference
// stays valid as the map grows, because its entries do not move. The cache has no lock, so calls
// must stay on one thread.
const QImage& image_button_mask(int variant, int size) {
  static std::map<std::pair<int, int>, QImage> masks;
  auto key = std::pair{variant & 1, size};
  auto it = masks.find(key);
  if (it == masks.end()) it = masks.emplace(key, make_mask(variant & 1, size)).first;
  return it->second;
}

void draw_caption_glyph(QPainter& p, CaptionButtonKind kind, bool zoomed, const QRect& button, int dpi, QColor colour,
                        int image_variant) {
  // Paired with restore() at the end, so the caller's pen, brush and render hints survive; a new
  // case must break, not return.
  p.save();
  const qreal pen_width = pen_width_for(dpi);
  QPen pen(colour, pen_width);
  pen.setJoinStyle(Qt::MiterJoin);
  p.setBrush(Qt::NoBrush);
  const QRectF box = glyph_box(button, dpi, pen_width);
  switch (kind) {
    case CaptionButtonKind::minimise: {
      p.setRenderHint(QPainter::Antialiasing);
      p.setPen(pen);
      // Flooring the centre loses the half-pixel shift, so the fraction of the box's top is added
      // back: centre 16.5 gives 16 + 0.5.
      const qreal y = std::floor(box.center().y()) + (box.top() - std::floor(box.top()));
      p.drawLine(QPointF(box.left(), y), QPointF(box.right(), y));
      break;
    }
    case CaptionButtonKind::maximise: {
      p.setRenderHint(QPainter::Antialiasing);
      p.setPen(pen);
      if (!zoomed) {
        p.drawRect(box);
      } else {
        // The front square gives up this offset at the top and right, 2 pixels at 96 DPI, and the
        // back square's two edges show there.
        const qreal d = std::round(RESTORE_SHIFT_AT_96 * dpi / qreal(DEFAULT_DPI));
        const QRectF front = box.adjusted(0, d, -d, 0);
        p.drawRect(front);
        // The back square shows its top and right edges only.
        p.drawLine(QPointF(box.left() + d, box.top()), QPointF(box.right(), box.top()));
        p.drawLine(QPointF(box.right(), box.top()), QPointF(box.right(), box.bottom() - d));
      }
      break;
    }
    case CaptionButtonKind::close: {
      // Pens are whole pixels wide, so smoothing starts with the two-pixel pen at 192 DPI.
      p.setRenderHint(QPainter::Antialiasing, pen_width >= CLOSE_SMOOTH_PEN);
      p.setPen(pen);
      p.drawLine(box.topLeft(), box.bottomRight());
      p.drawLine(box.bottomLeft(), box.topRight());
      break;
    }
    case CaptionButtonKind::image: {
      const int size = image_mask_size(dpi);
      const QImage& mask = image_button_mask(image_variant, size);
      QImage tinted(size, size, QImage::Format_ARGB32_Premultiplied);
      tinted.fill(colour);
      QPainter tint(&tinted);
      // DestinationIn keeps the solid fill only where the mask has alpha, so the glyph takes the
      // requested colour with the mask's soft edges.
      tint.setCompositionMode(QPainter::CompositionMode_DestinationIn);
      tint.drawImage(0, 0, mask);
      tint.end();
      p.drawImage(button.left() + (button.width() - size) / 2, button.top() + (button.height() - size) / 2, tinted);
      break;
    }
    case CaptionButtonKind::search: {
      p.setRenderHint(QPainter::Antialiasing);
      QPen round(colour, pen_width, Qt::SolidLine, Qt::RoundCap);
      p.setPen(round);
      // Pixels per layout unit: 24 units span 16 pixels at 96 DPI, so q is about 0.67 and the lens
      // diameter rounds from 10.67 to 11.
      const qreal q = (dpi / qreal(DEFAULT_DPI)) * 16.0 / SEARCH_UNITS;
      const QPointF origin(button.center().x() + 0.5 - SEARCH_UNITS * q / 2, button.center().y() + 0.5 - SEARCH_UNITS * q / 2);
      const qreal diameter = std::round(16 * q);
      const QPointF centre = origin + QPointF(9 * q, 9 * q);
      p.drawEllipse(centre, diameter / 2, diameter / 2);
      // The horizontal and vertical part of the radius at 45 degrees, so the handle starts on the
      // ring and not inside the lens.
      const qreal reach = diameter / 2 * M_SQRT1_2;
      p.drawLine(centre + QPointF(reach, reach), origin + QPointF(21 * q, 21 * q));
      break;
    }
  }
  p.restore();
}

}  // namespace tlib
