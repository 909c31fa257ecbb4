// Rectangles, borders and Gradient fills.
#include <QLinearGradient>
#include <QRadialGradient>
#include <cmath>
#include <numbers>

#include "paint/conic_cache.hpp"
#include "paint/paint_geometry.hpp"
#include "paint/painter.hpp"

namespace tui {
namespace {

// Negative and NaN radii count as square corners, since the comparison is then false.
bool any_radius(const float radii[4]) { return radii[0] > 0 || radii[1] > 0 || radii[2] > 0 || radii[3] > 0; }

// Rejects NaN, infinities and positions or sizes of 1e7 and more. Zero and negative sizes pass, so
// callers test for empty boxes themselves.
bool finite_box(const ItemBounds& bounds) {
  return std::isfinite(bounds.x) && std::isfinite(bounds.y) && std::isfinite(bounds.width) &&
         std::isfinite(bounds.height) && std::fabs(bounds.x) < 1e7f && std::fabs(bounds.y) < 1e7f &&
         bounds.width < 1e7f && bounds.height < 1e7f;
}

// Flattens the affine part in the order m11, m12, m21, m22, dx, dy, the form handed to
// snap_rect_to_pixels. Projective terms are dropped.
void matrix_of(const QTransform& transform, float matrix[6]) {
  matrix[0] = static_cast<float>(transform.m11());
  matrix[1] = static_cast<float>(transform.m12());
  matrix[2] = static_cast<float>(transform.m21());
  matrix[3] = static_cast<float>(transform.m22());
  matrix[4] = static_cast<float>(transform.dx());
  matrix[5] = static_cast<float>(transform.dy());
}

QPainterPath box_path(const QRectF& rect, const float radii[4]) {
  if (!any_radius(radii)) {
    QPainterPath p;
    p.addRect(rect);
    return p;
  }
  return rounded_rect_path(rect, radii, 0);
}

// The part of the ring that belongs to one side: from its outer corners along the lines
// through the inner corners, reaching past them.
QPainterPath side_region(const QRectF& rect, const float widths[4], int side, float reach) {
  // Corners run clockwise from the top left, so side i (top, right, bottom, left) lies between
  // corners i and i + 1. The widths use the same side order.
  const QPointF outer[4] = {rect.topLeft(), rect.topRight(), rect.bottomRight(), rect.bottomLeft()};
  const QPointF inner[4] = {QPointF(rect.left() + widths[3], rect.top() + widths[0]),
                            QPointF(rect.right() - widths[1], rect.top() + widths[0]),
                            QPointF(rect.right() - widths[1], rect.bottom() - widths[2]),
                            QPointF(rect.left() + widths[3], rect.bottom() - widths[2])};
  auto extended = [&](int corner) {
    const QPointF d = inner[corner] - outer[corner];
    const double m = std::max(std::fabs(d.x()), std::fabs(d.y()));
    // Lengthens the corner line by reach, measured along its longer axis: with left 4, top 2 and
    // reach 20, d is (4, 2) and the point lands (24, 12) from the outer corner. With both widths 0
    // there is no direction to follow, so the outer corner itself is used.
    return m > 0 ? outer[corner] + d * ((m + reach) / m) : outer[corner];
  };
  const int a = side, b = (side + 1) % 4;
  QPainterPath p;
  p.moveTo(outer[a]);
  p.lineTo(outer[b]);
  p.lineTo(extended(b));
  p.lineTo(extended(a));
  p.closeSubpath();
  return p;
}

// Dash patterns in units of the pen width.
QPen border_pen(const QColor& colour, float width, std::uint8_t style) {
  QPen pen(colour, width);
  pen.setJoinStyle(Qt::MiterJoin);
  if (style == LINE_DASHED) {
    pen.setCapStyle(Qt::FlatCap);
    pen.setDashPattern({3, 3});
  } else if (style == LINE_DOTTED) {
    pen.setCapStyle(Qt::RoundCap);
    // Round caps turn a dash of almost no length into a dot one width across. The period of 2 puts
    // the centres 8 px apart at width 4.
    pen.setDashPattern({0.001, 1.999});
  } else {
    pen.setCapStyle(Qt::FlatCap);
  }
  return pen;
}

// Dashes (two widths long, three for thin borders) or dots (one width across) spread along a
// side so that it begins and ends with one, the gaps (nominally one width) stretched to fit, as
// browsers draw them.
void fitted_dashes(QPainter& painter, const QLineF& line, float width, std::uint8_t style, const QColor& colour) {
  const double length = line.length();
  // Written this way round to turn away NaN as well; the division by length below needs a positive
  // value.
  if (!(length > 0)) return;
  const bool dots = style == LINE_DOTTED;
  const double mark = dots || width < 1 ? width : (width >= 3 ? 2.0 : 3.0) * width;
  const double nominal_gap = width;
  // Length 100 and width 4, dashed, give mark 8 and nominal gap 4, so round(104 / 12) = 9 dashes
  // with a gap of (100 - 72) / 8 = 3.5. A very short side still gets one mark.
  const int count = std::max(1, static_cast<int>(std::lround((length + nominal_gap) / (mark + nominal_gap))));
  const double gap = count > 1 ? (length - count * mark) / (count - 1) : 0;
  const QPointF unit = (line.p2() - line.p1()) / length;
  painter.save();
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  // The cap bounds the work for a long side with a hairline width.
  for (int k = 0; k < std::min(count, 4096); ++k) {
    const QPointF start = line.p1() + unit * (k * (mark + gap));
    if (dots) {
      painter.drawEllipse(start + unit * (mark / 2), width / 2.0, width / 2.0);
    } else {
      // A lone dash longer than its side is cut to the side's length.
      const QPointF end = start + unit * std::min(mark, length);
      const QPointF normal(-unit.y() * width / 2.0, unit.x() * width / 2.0);
      painter.drawPolygon(QPolygonF({start + normal, end + normal, end - normal, start - normal}));
    }
  }
  painter.restore();
}

void set_stops(QGradient& target, const Gradient& gradient) {
  // Starts below the valid range so that a first stop at 0 is not taken for a repeat.
  double previous = -1;
  for (int i = 0; i < gradient.stop_count; ++i) {
    double at = std::clamp(static_cast<double>(gradient.stops[i].offset), 0.0, 1.0);
    // QGradient replaces the colour when a position is set twice, so two stops at 0.5 become 0.5
    // and 0.500001. An offset that runs backwards is likewise pulled up to just past its
    // predecessor.
    if (at <= previous) at = std::min(1.0, previous + 1e-6);  // a hard stop stays a step
    target.setColorAt(at, to_qcolor(gradient.stops[i].color));
    previous = at;
  }
}

}  // namespace

void Painter::draw_rect(const RectItem& item) {
  if (!finite_box(item.bounds) || item.bounds.width <= 0 || item.bounds.height <= 0) return;
  float box[4] = {item.bounds.x, item.bounds.y, item.bounds.width, item.bounds.height};
  float m[6];
  matrix_of(current_, m);
  // Snapping works on the copy in box, so the item stays as given. A plain rectangle has no border
  // widths to snap, hence the null.
  snap_rect_to_pixels(box, nullptr, m);
  const QRectF rect(box[0], box[1], box[2], box[3]);
  if (!any_radius(item.radii)) {
    p().fillRect(rect, to_qcolor(item.colour));
  } else {
    p().fillPath(rounded_rect_path(rect, item.radii, 0), to_qcolor(item.colour));
  }
}

void Painter::draw_border(const BorderItem& item) {
  if (!finite_box(item.bounds)) return;
  float box[4] = {item.bounds.x, item.bounds.y, item.bounds.width, item.bounds.height};
  float w[4];
  // Negative, NaN and infinite widths become 0, so snapping starts from usable numbers.
  for (int i = 0; i < 4; ++i) w[i] = std::isfinite(item.widths[i]) && item.widths[i] > 0 ? item.widths[i] : 0;
  float m[6];
  matrix_of(current_, m);
  snap_rect_to_pixels(box, w, m);
  const QRectF r(box[0], box[1], box[2], box[3]);
  // Tested after snapping, because the snapped box is the one that gets drawn.
  if (r.width() <= 0 || r.height() <= 0) return;
  const bool equal_widths = w[0] == w[1] && w[1] == w[2] && w[2] == w[3];
  const bool equal_colours =
      item.colours[0] == item.colours[1] && item.colours[1] == item.colours[2] && item.colours[2] == item.colours[3];
  const bool patterned = item.style == LINE_DASHED || item.style == LINE_DOTTED;
  const bool round = any_radius(item.radii);
  QPainter& pt = p();
  // One pen can follow the rounded outline only when all sides share a width and a colour. A
  // stroke is centred on its path, so insetting the path by half the width puts the outer edge of
  // the stroke on the box.
  if (patterned && round && equal_widths && equal_colours && w[0] > 0) {
    pt.strokePath(round ? rounded_rect_path(r, item.radii, w[0] / 2)
                        : box_path(r.adjusted(w[0] / 2, w[0] / 2, -w[0] / 2, -w[0] / 2), item.radii),
                  border_pen(to_qcolor(item.colours[0]), w[0], item.style));
    return;
  }
  if (patterned) {
    // Centre lines of the four sides, clockwise. Each spans its whole side, corners included, and
    // lies half a border width inside the box.
    const QLineF lines[4] = {QLineF(r.left(), r.top() + w[0] / 2, r.right(), r.top() + w[0] / 2),
                             QLineF(r.right() - w[1] / 2, r.top(), r.right() - w[1] / 2, r.bottom()),
                             QLineF(r.right(), r.bottom() - w[2] / 2, r.left(), r.bottom() - w[2] / 2),
                             QLineF(r.left() + w[3] / 2, r.bottom(), r.left() + w[3] / 2, r.top())};
    for (int i = 0; i < 4; ++i) {
      // The top byte of a colour is its alpha; fully transparent sides are skipped.
      if (w[i] > 0 && (item.colours[i] >> 24) != 0)
        fitted_dashes(pt, lines[i], w[i], item.style, to_qcolor(item.colours[i]));
    }
    return;
  }
  // Solid: the exact ring, split by side where the colours differ.
  const QPainterPath ring = border_ring_path(r, item.radii, w);
  // A single fill has no joins between sides and spares the path intersections below.
  if (equal_colours) {
    pt.fillPath(ring, to_qcolor(item.colours[0]));
    return;
  }
  // A side region has to go past the inner corner to take in the curved part of the ring. The
  // largest radius plus the largest width is the allowance, and intersecting with the ring cuts
  // off the excess.
  float reach = 0;
  for (float radius : item.radii) reach = std::max(reach, radius);
  for (int i = 0; i < 4; ++i) {
    if (w[i] <= 0 || (item.colours[i] >> 24) == 0) continue;
    pt.fillPath(ring.intersected(side_region(r, w, i, reach + std::max({w[0], w[1], w[2], w[3]}))),
                to_qcolor(item.colours[i]));
  }
}

void Painter::draw_gradient(const GradientItem& item) {
  const Gradient* g = item.fill;
  if (!g || g->stop_count == 0 || !finite_box(item.bounds)) return;
  const ItemBounds& bx = item.bounds;
  if (bx.width <= 0 || bx.height <= 0) return;
  const QRectF rect(bx.x, bx.y, bx.width, bx.height);
  const QPainterPath shape = box_path(rect, item.radii);
  float cx = 0, cy = 0;
  gradient_centre(*g, bx.x, bx.y, bx.width, bx.height, &cx, &cy);
  if (g->conic) {
    QRect bounds;
    const float s = static_cast<float>(device_scale(current_));
    const QImage* image = conics_->get(g, bx.x, bx.y, bx.width, bx.height, s, &bounds, &counters_.conic_rasterised);
    if (!image) return;
    QBrush brush(*image);
    // The image and bounds are in device pixels, while the painter works in item units. Dividing
    // by s undoes that: at s = 2 an image 200 pixels wide covers 100 units.
    brush.setTransform(QTransform::fromScale(1 / s, 1 / s) * QTransform::fromTranslate(bounds.left() / s, bounds.top() / s));
    p().fillPath(shape, brush);
    return;
  }
  if (g->radial) {
    // Distances to the farther side on each axis. The circle's radius reaches the farthest corner;
    // the ellipse passes through the same corner, as sqrt 2 makes the two terms 1/2 + 1/2 = 1. A
    // 200 x 100 box with a central centre gives 111.8, or 141.4 by 70.7.
    const double dx = std::max(std::fabs(cx - bx.x), std::fabs(bx.x + bx.width - cx));
    const double dy = std::max(std::fabs(cy - bx.y), std::fabs(bx.y + bx.height - cy));
    double rx = g->circle ? std::hypot(dx, dy) : dx * std::numbers::sqrt2;
    double ry = g->circle ? rx : dy * std::numbers::sqrt2;
    // A zero radius would make the brush transform impossible to invert.
    if (!(rx > 0)) rx = 1;
    if (!(ry > 0)) ry = 1;
    // QRadialGradient is circular, so a unit circle at the origin is stretched to the ellipse by
    // the brush transform.
    QRadialGradient q(QPointF(0, 0), 1);
    set_stops(q, *g);
    QBrush brush(q);
    brush.setTransform(QTransform::fromScale(rx, ry) * QTransform::fromTranslate(cx, cy));
    p().fillPath(shape, brush);
    return;
  }
  const double a = g->angle * std::numbers::pi / 180;
  // Half the length of the gradient line, such that its end colours fall on the corners. A 200 x
  // 100 box gives 100 at 90 degrees and about 106.1 at 45.
  const double half = std::fabs(bx.width / 2 * std::sin(a)) + std::fabs(bx.height / 2 * std::cos(a));
  const double mx = bx.x + bx.width / 2.0, my = bx.y + bx.height / 2.0;
  // With y growing downwards, 0 degrees runs from bottom to top and 90 degrees from left to right.
  QLinearGradient q(QPointF(mx - half * std::sin(a), my + half * std::cos(a)),
                    QPointF(mx + half * std::sin(a), my - half * std::cos(a)));
  set_stops(q, *g);
  p().fillPath(shape, QBrush(q));
}

}  // namespace tui
