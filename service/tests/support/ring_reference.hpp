// The drop ring as first written: every pixel through every layer on one thread, nothing
// skipped but what lies beyond the shadow. Slow and plain, it is what the renderer's frames
// are compared with, in the tests and in the benchmark. Only the arithmetic primitives (atan2,
// coverage, sector directions) are the renderer's own.
#pragma once

#include <QImage>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ring_frame.hpp"
#include "ring_shapes.hpp"
#include "service/drop_ring_model.hpp"
#include "service/ring_renderer.hpp"

namespace service::ring_reference {

using namespace ring_frame;

inline constexpr double MIN_HIT_ALPHA = 1.0 / 255;

// The point is projected on the line and t is held to 0..1, so beyond an end the distance is to
// that end; a segment of no length counts as a point. For (0,0) to (10,0), the point (13,4) gives
// t = 1.3, held to 1, and distance 5.
inline double segment_distance(Vec p, Vec a, Vec b) {
  const double vx = b.x - a.x, vy = b.y - a.y;
  const double len2 = vx * vx + vy * vy;
  const double t = len2 > 0 ? clamp01(((p.x - a.x) * vx + (p.y - a.y) * vy) / len2) : 0.0;
  return norm(p.x - (a.x + t * vx), p.y - (a.y + t * vy));
}

// Positive inside the stroke, negative outside. Past the swept angle the nearer end point counts,
// which rounds both ends. With mid 30 and thickness 7, radius 30 gives 3.5 and radius 35 gives
// -1.5.
inline double arc_distance(Vec p, double r, double angle, double mid, double thickness, double start, double length) {
  if (length >= TWO_PI || wrap_angle(angle - wrap_angle(start)) <= length) return thickness / 2 - std::fabs(r - mid);
  const Vec a = on_circle(mid, start), b = on_circle(mid, start + length);
  return thickness / 2 - std::min(norm(p.x - a.x, p.y - a.y), norm(p.x - b.x, p.y - b.y));
}

// Takes the distances to two edges, positive inside. Only where both are below k does the corner's
// circle decide: with k = 4 and both 1, the result is 4 - 4.24 = -0.24, so that point is cut off.
inline double rounded_edge(double edge, double side, double k) {
  return edge < k && side < k ? k - norm(k - edge, k - side) : std::min(edge, side);
}

inline double result_mark_distance(const Frame& f, bool success, Vec p) {
  using namespace ring_math;
  const double t = std::max(0.0, (f.e - 0.25) / 0.75);
  const double d = f.d;
  if (success) {
    const Vec pts[3] = {{-8.5 * d, 0.5 * d}, {-2.5 * d, 6.5 * d}, {9 * d, -6 * d}};
    const double l1 = std::hypot(pts[1].x - pts[0].x, pts[1].y - pts[0].y);
    const double l2 = std::hypot(pts[2].x - pts[1].x, pts[2].y - pts[1].y);
    // The check grows like a pen stroke. Its legs are about 8.5 d and 17 d long; at half the
    // total, 12.7 d, the first is complete and a quarter of the second shows.
    const double visible = cubic_out(t) * (l1 + l2);
    // At length zero the stroke's thickness would still leave a dot, so a value far outside is
    // returned.
    if (visible <= 0) return -1e9;
    double dist;
    if (visible <= l1) {
      const double k = visible / l1;
      dist = segment_distance(p, pts[0], {pts[0].x + (pts[1].x - pts[0].x) * k, pts[0].y + (pts[1].y - pts[0].y) * k});
    } else {
      const double k = (visible - l1) / l2;
      dist = std::min(segment_distance(p, pts[0], pts[1]),
                      segment_distance(p, pts[1], {pts[1].x + (pts[2].x - pts[1].x) * k, pts[1].y + (pts[2].y - pts[1].y) * k}));
    }
    return 1.7 * d - dist;
  }
  const double u = back_out(t);
  if (u < 0.01) return -1e9;
  // Dividing the pixel by u scales the mark by u, and multiplying the result by u turns it back
  // into pixels, so the edge stays equally soft. The check above keeps u away from zero.
  const Vec q{p.x / u, p.y / u};
  const double bar = 1.7 * d - segment_distance(q, {0, -8.5 * d}, {0, 2.5 * d});
  const double dot = 2 * d - std::hypot(q.x, q.y - 7.5 * d);
  return std::max(bar, dot) * u;
}

// Colours are held multiplied by their coverage, with a from 0 to 1. White at 0.5 on nothing gives
// 127.5 and a = 0.5, which render divides back to 255.
struct Accumulator {
  double r = 0, g = 0, b = 0, a = 0;
  void over(std::uint32_t colour, double cov) {
    r = ((colour >> 16) & 0xFF) * cov + r * (1 - cov);
    g = ((colour >> 8) & 0xFF) * cov + g * (1 - cov);
    b = (colour & 0xFF) * cov + b * (1 - cov);
    a = a * (1 - cov) + cov;
  }
};

inline QImage render(const DropRingModel& m, double now) {
  const int size = m.placement().size;
  const Frame f = frame_parameters(m, now);
  const Palette& pal = m.palette();
  const bool success = m.result() == RingResult::Success;
  // The shadow is shifted down by 2 d and fades over 10 d, hence 12 d past the widest sector, plus
  // 2 pixels of margin.
  const double reach = f.r1 + f.bulge + 12 * f.d + 2;
  const double hit_radius = m.phase() == RingPhase::Accepting ? f.r1 + f.bulge : f.r1;
  // A shorter arc would still show as a dot, because its ends are round.
  const bool draw_progress = f.v > 0 && (f.arc_indeterminate || f.arc_length > 0.002 * TWO_PI);
  const bool draw_result = f.result_known && f.result_length > 0.01;
  // Colour and alpha are kept apart, so the labels are later drawn onto an opaque image and cannot
  // change the ring's alpha.
  QImage colour(size, size, QImage::Format_RGB32);
  std::vector<std::uint8_t> alpha(static_cast<std::size_t>(size) * size, 0);
  for (int y = 0; y < size; ++y) {
    auto* row = reinterpret_cast<QRgb*>(colour.scanLine(y));
    for (int x = 0; x < size; ++x) {
      const double dx = x + 0.5 - f.c, dy = y + 0.5 - f.c;
      const double r = norm(dx, dy);
      // A new QImage is not cleared, so skipped pixels need their colour set too; their alpha is
      // already 0.
      row[x] = 0;
      if (r > reach) continue;
      // With these arguments 0 is up and angles grow clockwise: dx = 1, dy = 0 gives a quarter
      // turn.
      double a = fast_atan2(dx, -dy);
      if (a < 0) a += TWO_PI;
      const int i = static_cast<int>((a + SECTOR_HALF) / (PI / 3)) % 6;
      const double level = m.levels()[i];
      const double outer = f.r1 + f.bulge * level;
      const double along = dx * SECTOR_DIR[i][0] + dy * SECTOR_DIR[i][1];
      const double across = std::fabs(dx * SECTOR_DIR[i][1] - dy * SECTOR_DIR[i][0]);
      // Distance from the dividing line less half the gap, so the gap is as wide near the centre
      // as at the outer edge.
      const double side = SIN_HALF * along - COS_HALF * across - f.gap / 2;
      const double sector = std::min(rounded_edge(r - f.r0, side, f.corner), rounded_edge(outer - r, side, f.corner));
      // The opening sweep uncovers the sectors clockwise with a soft front of 0.6 radians: where
      // the front is 0.3 past a pixel, n is 0.5.
      const double n = clamp01((f.sweep * REVEAL_SWEEP - wrap_angle(a + SECTOR_HALF)) / 0.6);
      Accumulator acc;
      const double sector_cover = coverage(sector) * n;
      const double shadow_reach = r - f.r1 + 1;
      if (sector_cover < 1 && shadow_reach > -0.5) {
        const double lifted = outer - norm(dx, dy - 2 * f.d);
        const double fall = lifted >= 0 ? 1.0 : std::max(0.0, 1 + lifted / (10 * f.d));
        acc.over(0x000000, 0.16 * fall * fall * coverage(shadow_reach) * n);
      }
      if (sector_cover > 0) acc.over(ring_math::lerp_color(f.rim_colour[i], f.fill[i], coverage(sector - f.rim)), sector_cover);
      if (f.rc - r > -1) acc.over(ring_math::lerp_color(pal[RIM], pal[DISC], coverage(f.rc - r - f.rim)), coverage(f.rc - r));
      const Vec p{dx, dy};
      if (draw_progress)
        acc.over(pal[ACCENT], coverage(arc_distance(p, r, a, f.mid, f.thick, f.arc_start, f.arc_length)) * f.v);
      if (draw_result) acc.over(f.result_colour, coverage(arc_distance(p, r, a, f.mid, f.thick, 0, f.result_length)) * f.v);
      if (f.result_known) acc.over(f.result_colour, coverage(result_mark_distance(f, success, p)));
      double out_alpha = f.alpha * acc.a;
      // Inside the hit radius even an empty gap or a fully faded frame keeps alpha 1.
      if (r <= hit_radius) out_alpha = std::max(out_alpha, MIN_HIT_ALPHA);
      // Undoes the multiplication by coverage; where nothing was drawn a is 0 and the colour stays
      // black.
      const double inv = acc.a > 0 ? 1 / acc.a : 0;
      const auto channel = [&](double v) { return std::min(255, static_cast<int>(v * inv + 0.5)); };
      row[x] = qRgb(channel(acc.r), channel(acc.g), channel(acc.b));
      alpha[static_cast<std::size_t>(y) * size + x] = static_cast<std::uint8_t>(out_alpha * 255 + 0.5);
    }
  }
  draw_labels(colour, QPoint(0, 0), layout_labels(m, f));
  QImage out(size, size, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < size; ++y) {
    const auto* src = reinterpret_cast<const QRgb*>(colour.constScanLine(y));
    auto* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < size; ++x) {
      const unsigned a = alpha[static_cast<std::size_t>(y) * size + x];
      // Adding 127 rounds to nearest: 200 at alpha 128 gives 100. No channel exceeds the alpha, as
      // premultiplied pixels require.
      const auto pre = [&](int c) { return static_cast<int>((c * a + 127) / 255); };
      dst[x] = qRgba(pre(qRed(src[x])), pre(qGreen(src[x])), pre(qBlue(src[x])), static_cast<int>(a));
    }
  }
  return out;
}

// A state a user sees, set up on a freshly shown ring, and the times of its frames to draw.
struct State {
  std::string name;
  std::function<void(DropRingModel&, double c)> set_up;  // c: the ring's centre offset
  std::vector<double> times;
};

inline void tick(DropRingModel& m, double from, double to) {
  bool running = true;
  for (double t = from; t < to; t += ANIM_INTERVAL_S) m.animation_tick(t, false, running);
}

inline void drop_and_run(DropRingModel& m, double c, int files, int done, int outcome) {
  const RingPlacement& p = m.placement();
  m.drag_enter(files, p.x + c + 60, p.y + c - 60, 0.1);
  tick(m, 0.1, 0.5);
  bool start = false;
  m.drop(files, p.x + c, p.y + c - 70 * p.scale, 0.5, start);
  m.progress_total(m.generation(), files);
  // A done count below files leaves the run partly finished, and a negative outcome leaves it
  // going. No ticks follow the drop here; the progress state runs them itself.
  for (int i = 0; i < done; ++i) m.progress_file_done(m.generation());
  if (outcome >= 0) m.progress_finished(m.generation(), outcome, 1.0);
}

// Opening, a hot sector, fading, the morph into the track, the spinning and the filling arc,
// both results and the fade after one.
inline const std::vector<State>& states() {
  // Times count from the ring being shown at 0 and must fit the set-up: one fade begins at 0.5, so
  // its frame at 0.52 is 20 ms into it.
  static const std::vector<State> all = {
      {"opening", [](DropRingModel&, double) {}, {0.0, 0.02, 0.07, 0.15, 0.25, 0.35}},
      {"hot sector",
       [](DropRingModel& m, double c) {
         const RingPlacement& p = m.placement();
         m.drag_enter(3, p.x + c + 60 * p.scale, p.y + c - 60 * p.scale, 0.1);
         // Only 0.05 s of ticks, so the sector is caught early on; the held state runs on to 1.0.
         tick(m, 0.1, 0.15);
       },
       {0.16}},
      {"hot sector held",
       [](DropRingModel& m, double c) {
         const RingPlacement& p = m.placement();
         m.drag_enter(3, p.x + c + 60 * p.scale, p.y + c - 60 * p.scale, 0.1);
         tick(m, 0.1, 1.0);
       },
       {1.0}},
      {"fading",
       [](DropRingModel& m, double) {
         tick(m, 0.0, 0.5);
         m.fade_out(0.5);
       },
       {0.52, 0.58, 0.64}},
      {"morphing", [](DropRingModel& m, double c) { drop_and_run(m, c, 3, 0, -1); }, {0.5, 0.55, 0.65, 0.75, 0.85}},
      {"spinning", [](DropRingModel& m, double c) { drop_and_run(m, c, 3, 0, -1); }, {1.2, 1.7, 2.3}},
      {"progress", [](DropRingModel& m, double c) { drop_and_run(m, c, 3, 1, -1); tick(m, 0.5, 1.5); }, {1.5}},
      {"success", [](DropRingModel& m, double c) { drop_and_run(m, c, 3, 3, 0); }, {1.0, 1.05, 1.12, 1.2, 1.3, 1.6}},
      {"failure", [](DropRingModel& m, double c) { drop_and_run(m, c, 3, 2, 1); }, {1.0, 1.05, 1.12, 1.2, 1.3, 1.6}},
      {"result fading",
       [](DropRingModel& m, double c) {
         drop_and_run(m, c, 3, 3, 0);
         m.fade_out(1.6);
       },
       {1.63, 1.7}},
  };
  return all;
}

// A ring shown at time 0 at `scale` and brought into `state`.
inline DropRingModel ring_in(const State& state, float scale, const Palette& palette, bool animations) {
  DropRingModel m;
  RingShowParams p;
  p.placement = place_ring(640, 512, {0, 0, 1280, 1024}, scale);
  p.palette = palette;
  p.animations = animations;
  m.show(0.0, p);
  state.set_up(m, p.placement.size / 2.0);
  return m;
}

}  // namespace service::ring_reference
