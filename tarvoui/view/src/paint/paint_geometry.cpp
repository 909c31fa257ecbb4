/*
 * Builds box outlines that other painting code fills, strokes or clips with. elliptic_rect_path
 * does the drawing; rounded_rect_path calls it with circular corners after insetting, and
 * border_ring_path calls it twice, for the outer and inner edge.
 */
#include "paint/paint_geometry.hpp"

#include <algorithm>
#include <cmath>

namespace tui {

QPainterPath elliptic_rect_path(QRectF rect, const float rx[4], const float ry[4]) {
  QPainterPath p;
  bool round = false;
  for (int i = 0; i < 4; ++i) round |= rx[i] > 0 && ry[i] > 0;
  if (!round) {
    p.addRect(rect);
    return p;
  }
  // A corner is round only if both radii are positive; otherwise its offsets are 0 and the lines
  // meet in a point.
  auto corner = [&](int i) { return rx[i] > 0 && ry[i] > 0; };
  const auto x = [&](int i) { return corner(i) ? static_cast<qreal>(rx[i]) : 0.0; };
  const auto y = [&](int i) { return corner(i) ? static_cast<qreal>(ry[i]) : 0.0; };
  p.moveTo(rect.left() + x(0), rect.top());
  p.lineTo(rect.right() - x(1), rect.top());
  // The outline runs clockwise. Qt measures arc angles counter-clockwise from three o'clock, hence
  // the sweeps of -90.
  if (corner(1)) p.arcTo(QRectF(rect.right() - 2 * x(1), rect.top(), 2 * x(1), 2 * y(1)), 90, -90);
  p.lineTo(rect.right(), rect.bottom() - y(2));
  if (corner(2)) p.arcTo(QRectF(rect.right() - 2 * x(2), rect.bottom() - 2 * y(2), 2 * x(2), 2 * y(2)), 0, -90);
  p.lineTo(rect.left() + x(3), rect.bottom());
  if (corner(3)) p.arcTo(QRectF(rect.left(), rect.bottom() - 2 * y(3), 2 * x(3), 2 * y(3)), 270, -90);
  p.lineTo(rect.left(), rect.top() + y(0));
  if (corner(0)) p.arcTo(QRectF(rect.left(), rect.top(), 2 * x(0), 2 * y(0)), 180, -90);
  p.closeSubpath();
  return p;
}

QPainterPath rounded_rect_path(QRectF box, const float radii[4], float inset) {
  const QRectF r = box.adjusted(inset, inset, -inset, -inset);
  float rr[4];
  for (int i = 0; i < 4; ++i) rr[i] = std::max(0.0f, radii[i] - inset);
  if (r.width() <= 0 || r.height() <= 0) return {};
  return elliptic_rect_path(r, rr, rr);
}

QPainterPath border_ring_path(QRectF box, const float radii[4], const float w[4]) {
  QPainterPath ring = elliptic_rect_path(box, radii, radii);
  // Inner corners: x radii lose the left or right width, y radii the top or bottom one.
  const float left_right[4] = {w[3], w[1], w[1], w[3]};
  const float top_bottom[4] = {w[0], w[0], w[2], w[2]};
  float rx[4], ry[4];
  for (int i = 0; i < 4; ++i) {
    // A radius of 10 with left 4 and top 2 leaves an inner corner of 6 by 8.
    rx[i] = radii[i] - left_right[i];
    ry[i] = radii[i] - top_bottom[i];
    if (rx[i] <= 0 || ry[i] <= 0) rx[i] = ry[i] = 0;
  }
  const QRectF inner = box.adjusted(w[3], w[0], -w[1], -w[2]);
  // If the widths use up the box, there is no hole and the whole outer shape is filled.
  if (inner.width() > 0 && inner.height() > 0) ring.addPath(elliptic_rect_path(inner, rx, ry));
  // Both outlines run the same way, so a winding fill would close the hole.
  ring.setFillRule(Qt::OddEvenFill);
  return ring;
}

double device_scale(const QTransform& transform) {
  // Scaling by 2 and 3 gives sqrt 6, about 2.45; rotation has no effect.
  return std::sqrt(std::fabs(transform.m11() * transform.m22() - transform.m12() * transform.m21()));
}

}  // namespace tui
