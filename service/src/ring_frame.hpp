// What every pixel of one drop-ring frame shares, worked out once before the pixel pass, and the
// labels drawn over the pixels before they are premultiplied.
#pragma once

#include <QImage>
#include <QStaticText>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "service/drop_ring_model.hpp"

namespace service::ring_frame {

inline constexpr double PI = std::numbers::pi;
inline constexpr double TWO_PI = 2 * PI;
inline constexpr double SECTOR_HALF = PI / 6;
inline constexpr double REVEAL_SWEEP = 6.8831854;  // a little more than a turn: the last edge softens too

inline double clamp01(double x) { return std::clamp(x, 0.0, 1.0); }

inline double wrap_angle(double x) {
  if (x >= 0 && x < TWO_PI) return x;
  if (x >= TWO_PI && x < 2 * TWO_PI) return x - TWO_PI;
  if (x < 0 && x >= -TWO_PI) return x + TWO_PI;
  x = std::fmod(x, TWO_PI);
  return x < 0 ? x + TWO_PI : x;
}

struct Vec {
  double x, y;
};

// Directions run clockwise from straight up, in screen axes (y down).
inline Vec on_circle(double radius, double direction) { return {radius * std::sin(direction), -radius * std::cos(direction)}; }

struct Frame {
  double s, c, d, sweep, alpha, l, v, percent_v;
  bool arc_indeterminate = false;
  double arc_start = 0, arc_length = 0;
  bool result_known = false;
  double e = 0, result_length = 0;
  std::uint32_t result_colour = 0;
  double r0, r1, rc, gap, bulge, corner, rim, mid, thick;
  std::array<std::uint32_t, 6> fill, rim_colour;
};

Frame frame_parameters(const DropRingModel& m, double now);

// How far the opening sweep has revealed the sectors at a direction: 0 hidden, 1 shown.
double reveal(const Frame& f, double direction);

// The sector labels and the centre text of a frame, where they go and the pixels they may
// touch.
struct Label {
  QPointF at;  // top-left corner of the laid-out text
  QStaticText text;
  std::uint32_t colour;
  QRect area;
};
struct Labels {
  int pixels = 0;  // font size
  std::vector<Label> items;
  QRect area;  // all of them
};
Labels layout_labels(const DropRingModel& m, const Frame& f);

// The labels on the straight colours of `colour`, whose top-left pixel is `origin` of the frame.
void draw_labels(QImage& colour, QPoint origin, const Labels& labels);

}  // namespace service::ring_frame
