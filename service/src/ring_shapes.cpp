/*
 * Turns the frame's result progress `f.e` into stroke geometry scaled by `f.d`, plus a reach that
 * lets the pixel pass skip distant pixels.
 */
#include "ring_shapes.hpp"

#include "service/ring_renderer.hpp"

namespace service::ring_frame {

Mark result_mark(const Frame& f, bool success) {
  using namespace ring_math;
  Mark mark;
  if (!f.result_known) return mark;
  // Up to e = 0.25 t stays 0, and either branch returns with kind None.
  const double t = std::max(0.0, (f.e - 0.25) / 0.75);
  const double d = f.d;
  mark.half_width = 1.7 * d;
  if (success) {
    const Vec pts[3] = {{-8.5 * d, 0.5 * d}, {-2.5 * d, 6.5 * d}, {9 * d, -6 * d}};
    const double l1 = std::hypot(pts[1].x - pts[0].x, pts[1].y - pts[0].y);
    const double l2 = std::hypot(pts[2].x - pts[1].x, pts[2].y - pts[1].y);
    const double visible = cubic_out(t) * (l1 + l2);
    if (visible <= 0) return mark;
    mark.kind = Mark::Check;
    if (visible <= l1) {
      const double k = visible / l1;
      mark.first = segment(pts[0], {pts[0].x + (pts[1].x - pts[0].x) * k, pts[0].y + (pts[1].y - pts[0].y) * k});
    } else {
      // At t = 0.5 87.5% of the path shows: 22.3d, less l1 = 8.5d, is 81% of the second stroke.
      const double k = (visible - l1) / l2;
      mark.two_strokes = true;
      mark.first = segment(pts[0], pts[1]);
      mark.second = segment(pts[1], {pts[1].x + (pts[2].x - pts[1].x) * k, pts[1].y + (pts[2].y - pts[1].y) * k});
    }
    mark.reach = std::hypot(9.0, 6.0) * d + mark.half_width + 1.5;
    return mark;
  }
  const double u = back_out(t);
  // mark_distance() divides by `u`, so it must not be near 0.
  if (u < 0.01) return mark;
  mark.kind = Mark::Exclamation;
  mark.u = u;
  mark.first = segment({0, -8.5 * d}, {0, 2.5 * d});
  mark.dot_radius = 2 * d;
  mark.dot_y = 7.5 * d;
  // The bar's top end decides: 8.5d + 1.7d exceeds the dot's 9.5d.
  mark.reach = (8.5 * d + mark.half_width) * u + 1.5;
  return mark;
}

}  // namespace service::ring_frame
