// A frame is the pixel pass, the labels on its straight colours, then premultiplication.
#include "service/ring_renderer.hpp"

#include <algorithm>
#include <cmath>

#include "ring_frame.hpp"
#include "ring_pixels.hpp"

namespace service {

namespace ring_math {

std::uint32_t lerp_color_slow(std::uint32_t a, std::uint32_t b, double t);

double anim_progress(double start, double duration, double now, bool animations) {
  if (start == -1) return 0;
  if (!animations) return 1;
  if (now <= start) return 0;
  return std::clamp((now - start) / duration, 0.0, 1.0);
}

std::uint32_t lerp_color(std::uint32_t a, std::uint32_t b, double t) {
  // The ends are exact: most pixels of a frame sit fully inside one colour.
  if (t == 0 || a == b) return a;
  if (t == 1) return b;
  return lerp_color_slow(a, b, t);
}

std::uint32_t lerp_color_slow(std::uint32_t a, std::uint32_t b, double t) {
  std::uint32_t out = 0;
  for (int shift : {16, 8, 0}) {
    const double ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
    const long v = std::lround((cb - ca) * t + ca);
    out |= static_cast<std::uint32_t>(std::clamp(v, 0L, 255L)) << shift;
  }
  return out;
}

double back_out(double t) { return 1 + 2.7 * std::pow(t - 1, 3) + 1.7 * std::pow(t - 1, 2); }
double cubic_out(double t) { return 1 - std::pow(1 - t, 3); }
double cubic_in_out(double t) { return t < 0.5 ? 4 * t * t * t : 1 - std::pow(2 - 2 * t, 3) / 2; }

}  // namespace ring_math

std::string progress_text(const DropRingModel& m) {
  if (m.total() < 2 || m.done() == 0) return m.chosen_sector() >= 0 ? std::string(SECTOR_LABELS[m.chosen_sector()]) : "";
  return std::to_string(std::lround(100 * m.shown_fraction())) + "%";
}

QImage render_drop_ring(const DropRingModel& m, double now) {
  const int size = m.placement().size;
  if (size <= 0) return {};
  const ring_frame::Frame f = ring_frame::frame_parameters(m, now);
  QImage out(size, size, QImage::Format_ARGB32_Premultiplied);
  // The labels are drawn on straight colours, which only the pixels under them need.
  const ring_frame::Labels labels = ring_frame::layout_labels(m, f);
  const QRect colour_area = labels.area & out.rect();
  QImage colour;
  if (!colour_area.isEmpty()) colour = QImage(colour_area.size(), QImage::Format_RGB32);
  ring_frame::shade_pixels(m, f, out, colour, colour_area.topLeft());
  ring_frame::draw_labels(colour, colour_area.topLeft(), labels);
  for (const ring_frame::Label& label : labels.items) ring_frame::premultiply_again(colour, colour_area.topLeft(), out, label.area);
  return out;
}

}  // namespace service
