// The signed distances (positive inside) of the drop ring's shapes and the sector a point falls
// in, for the pixel pass: inlined there, as every pixel needs several of them.
#pragma once

#include "ring_frame.hpp"

namespace service::ring_frame {

// atan2 to within 1e-5 radians (3.4e-6 measured), several times faster than the library's: a
// small fraction of a pixel is all the precision a direction needs here.
inline double fast_atan2(double y, double x) {
  const double ax = std::fabs(x), ay = std::fabs(y);
  const double big = std::max(ax, ay);
  if (big == 0) return 0;
  const double t = std::min(ax, ay) / big;
  const double t2 = t * t;
  double a = ((((-0.0134804 * t2 + 0.0574773) * t2 - 0.1212390) * t2 + 0.1956359) * t2 - 0.3329946) * t2 * t + 0.9999956 * t;
  if (ay > ax) a = PI / 2 - a;
  if (x < 0) a = PI - a;
  return y < 0 ? -a : a;
}

[[gnu::always_inline]] inline double norm(double x, double y) { return std::sqrt(x * x + y * y); }
[[gnu::always_inline]] inline double coverage(double sd) { return clamp01(sd + 0.5); }

// Unit vectors of the sector centres (x right, y down) and the half-angle's sine and cosine.
inline const double SIN_HALF = 0.5, COS_HALF = std::sqrt(3.0) / 2;
inline const double SECTOR_DIR[6][2] = {{0, -1}, {COS_HALF, -0.5}, {COS_HALF, 0.5}, {0, 1}, {-COS_HALF, 0.5}, {-COS_HALF, -0.5}};

// The direction of a point from the centre, 0..2pi, and the sector it falls in.
inline double direction_of(double dx, double dy) {
  const double a = fast_atan2(dx, -dy);
  return a < 0 ? a + TWO_PI : a;
}
inline int sector_at(double direction) { return static_cast<int>((direction + SECTOR_HALF) / (PI / 3)) % 6; }

// The sector of a point without its direction: the one whose centre direction is nearest, the
// largest projection. Projections on opposite directions differ in sign only, so three are
// enough. Within 1e-4 radians of a sector's edge the direction decides, as it does for the
// point's other uses: its error is far below that.
[[gnu::always_inline]] inline int sector_of(double dx, double dy, double r) {
  const double p0 = -dy, p1 = COS_HALF * dx - 0.5 * dy, p2 = COS_HALF * dx + 0.5 * dy;
  const double a0 = std::fabs(p0), a1 = std::fabs(p1), a2 = std::fabs(p2);
  int k;
  double best, second, along;
  if (a0 >= a1 && a0 >= a2) k = 0, best = a0, second = std::max(a1, a2), along = p0;
  else if (a1 >= a2) k = 1, best = a1, second = std::max(a0, a2), along = p1;
  else k = 2, best = a2, second = std::max(a0, a1), along = p2;
  if (best - second <= 1e-4 * r) return sector_at(direction_of(dx, dy));
  return along >= 0 ? k : k + 3;
}

// Signed distance from the sector's sides: sin(pi/6 - |offset|) * r, from the point's
// projections on the sector's centre direction.
[[gnu::always_inline]] inline double wedge_distance(int sector, double dx, double dy) {
  const double along = dx * SECTOR_DIR[sector][0] + dy * SECTOR_DIR[sector][1];
  const double across = std::fabs(dx * SECTOR_DIR[sector][1] - dy * SECTOR_DIR[sector][0]);
  return SIN_HALF * along - COS_HALF * across;
}

[[gnu::always_inline]] inline double rounded_edge(double edge, double side, double k) {
  return edge < k && side < k ? k - norm(k - edge, k - side) : std::min(edge, side);
}

[[gnu::always_inline]] inline double sector_distance(const Frame& f, double r, double side, double outer) {
  return std::min(rounded_edge(r - f.r0, side, f.corner), rounded_edge(outer - r, side, f.corner));
}

// A segment with its direction worked out once.
struct Segment {
  Vec a{};
  double vx = 0, vy = 0, len2 = 0;
};

inline Segment segment(Vec a, Vec b) {
  const double vx = b.x - a.x, vy = b.y - a.y;
  return {a, vx, vy, vx * vx + vy * vy};
}

inline double distance(const Segment& s, Vec p) {
  const double t = s.len2 > 0 ? clamp01(((p.x - s.a.x) * s.vx + (p.y - s.a.y) * s.vy) / s.len2) : 0.0;
  return norm(p.x - (s.a.x + t * s.vx), p.y - (s.a.y + t * s.vy));
}

// A band of radius `mid` from direction `start` clockwise over `length`, with round caps.
struct Arc {
  double start = 0, length = 0;
  Vec cap_a{}, cap_b{};
};

inline Arc make_arc(double mid, double start, double length) {
  return {wrap_angle(start), length, on_circle(mid, start), on_circle(mid, start + length)};
}

inline double arc_distance(Vec p, double r, double angle, double mid, double thickness, const Arc& arc) {
  if (arc.length >= TWO_PI || wrap_angle(angle - arc.start) <= arc.length) return thickness / 2 - std::fabs(r - mid);
  return thickness / 2 - std::min(norm(p.x - arc.cap_a.x, p.y - arc.cap_a.y), norm(p.x - arc.cap_b.x, p.y - arc.cap_b.y));
}

// The result's check mark (drawn along its stroke) or exclamation mark (grown by `u`).
struct Mark {
  enum Kind { None, Check, Exclamation } kind = None;
  Segment first{}, second{};
  bool two_strokes = false;
  double half_width = 0, u = 1, dot_radius = 0, dot_y = 0;
  double reach = 0;  // nothing of the mark this far from the centre
};

// The mark of the frame's result, worked out once per frame; kind None without one.
Mark result_mark(const Frame& f, bool success);

inline double mark_distance(const Mark& mark, Vec p) {
  if (mark.kind == Mark::Check) {
    const double dist = mark.two_strokes ? std::min(distance(mark.first, p), distance(mark.second, p)) : distance(mark.first, p);
    return mark.half_width - dist;
  }
  const Vec q{p.x / mark.u, p.y / mark.u};
  const double bar = mark.half_width - distance(mark.first, q);
  const double dot = mark.dot_radius - std::hypot(q.x, q.y - mark.dot_y);
  return std::max(bar, dot) * mark.u;
}

}  // namespace service::ring_frame
