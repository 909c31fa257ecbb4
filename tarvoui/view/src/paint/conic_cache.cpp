/*
 * Rasterises conic gradients into bitmaps and keeps recent ones in a fixed set of slots. A request
 * is first turned into device pixel bounds, then looked up by gradient, bounds and scale. On a
 * miss each pixel gets the average colour over the slice of the turn it covers, which smooths hard
 * stops and the centre. The new bitmap replaces the least recently used slot.
 */
#include "paint/conic_cache.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "paint/painter.hpp"

namespace tui {
namespace {

struct Rgba {
  double c[4];  // premultiplied, 0..255
};

// Colours are mixed in premultiplied form, so a transparent stop adds no colour of its own.
// 0x80FF0000 has alpha 128 and becomes red 128, alpha 128.
Rgba premultiplied(std::uint32_t argb) {
  const double a = argb >> 24;
  return {{((argb >> 16) & 0xFF) * a / 255, ((argb >> 8) & 0xFF) * a / 255, (argb & 0xFF) * a / 255, a}};
}

// Integral of the stop function over [t0, t1] inside [0, 1].
void span_integral(const Gradient& gradient, const Rgba* stops, double t0, double t1, double out[4]) {
  const int n = gradient.stop_count;
  auto add = [&](const Rgba& colour, double length) {
    for (int k = 0; k < 4; ++k) out[k] += colour.c[k] * length;
  };
  const double first = gradient.stops[0].offset, last = gradient.stops[n - 1].offset;
  // Outside the stops the nearest end colour holds. The stop array must not be empty; get turns
  // such gradients away.
  if (t0 < first) add(stops[0], std::min(t1, first) - t0);
  if (t1 > last) add(stops[n - 1], t1 - std::max(t0, last));
  for (int i = 0; i + 1 < n; ++i) {
    const double a = gradient.stops[i].offset, b = gradient.stops[i + 1].offset;
    const double lo = std::max(a, t0), hi = std::min(b, t1);
    // Two stops at one offset form a hard edge with no length. Skipping them also avoids a
    // division by zero below.
    if (hi <= lo || b <= a) continue;
    const double mid = ((lo + hi) / 2 - a) / (b - a);  // linear, so the midpoint value is exact
    for (int k = 0; k < 4; ++k) out[k] += (stops[i].c[k] + (stops[i + 1].c[k] - stops[i].c[k]) * mid) * (hi - lo);
  }
}

}  // namespace

void gradient_centre(const Gradient& gradient, float x, float y, float width, float height, float* cx, float* cy) {
  *cx = x + (gradient.center_x.unit == UNIT_PERCENT ? gradient.center_x.value / 100 * width : gradient.center_x.value);
  *cy = y + (gradient.center_y.unit == UNIT_PERCENT ? gradient.center_y.value / 100 * height : gradient.center_y.value);
}

const QImage* ConicCache::get(const Gradient* gradient, float x, float y, float width, float height, float scale,
                              QRect* bounds, int* rasterised) {
  // Rounds outwards so that partly covered pixels are included: x 10.2 and width 5 at scale 2 give
  // 20 to 31, 11 pixels wide.
  const int left = safe_int(std::floor(x * scale)), top = safe_int(std::floor(y * scale));
  const int right = safe_int(std::ceil((x + width) * scale)), bottom = safe_int(std::ceil((y + height) * scale));
  const int w = right - left, h = bottom - top;
  if (w <= 0 || h <= 0 || w > CONIC_MAX_SIDE || h > CONIC_MAX_SIDE || gradient->stop_count == 0) return nullptr;
  const QRect key(left, top, w, h);
  *bounds = key;
  for (Entry& e : entries_) {
    // The pointer alone does not identify a gradient, so its contents are compared with the saved
    // copy too. Differing padding bytes can only cause a needless miss.
    if (e.g == gradient && e.bounds == key && e.scale == scale && !e.image.isNull() &&
        std::memcmp(&e.copy, gradient, sizeof *gradient) == 0) {
      e.used = ++clock_;
      return &e.image;
    }
  }
  // Empty slots have a use count of 0 and the clock hands out values from 1, so they are filled
  // before an image is replaced.
  Entry* slot = std::min_element(std::begin(entries_), std::end(entries_),
                                 [](const Entry& a, const Entry& b) { return a.used < b.used; });
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  // No slot has been changed yet, so a failed allocation leaves the cache as it was.
  if (image.isNull()) return nullptr;
  ++*rasterised;
  Rgba stops[MAX_GRADIENT_STOPS];
  for (int i = 0; i < gradient->stop_count; ++i) stops[i] = premultiplied(gradient->stops[i].color);
  float cx = 0, cy = 0;
  gradient_centre(*gradient, x, y, width, height, &cx, &cy);
  const double start = gradient->angle / 360.0;
  constexpr double two_pi = 2 * std::numbers::pi;
  for (int j = 0; j < h; ++j) {
    auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(j));
    for (int i = 0; i < w; ++i) {
      // Takes the pixel's centre back to CSS units, relative to the gradient centre.
      const double X = (left + i + 0.5) / scale - cx, Y = (top + j + 0.5) / scale - cy;
      // Zero points up and values grow clockwise: a point directly to the right gives 0.25 of a
      // turn before the start angle is subtracted.
      double t = std::atan2(X, -Y) / two_pi - start;
      t -= std::floor(t);
      const double r = std::sqrt(X * X + Y * Y);
      // Half a device pixel as a fraction of the circle at this radius: about 0.008 for radius 10
      // at scale 1. It is capped at 0.5, so a pixel on the centre averages the whole turn.
      const double half = r > 0 ? std::min(0.5, 0.5 / scale / r / two_pi) : 0.5;
      double sum[4] = {0, 0, 0, 0};
      double t0 = t - half, t1 = t + half;
      // A slice that crosses the start of the turn is split in two: -0.02 to 0.04 becomes 0.98 to
      // 1 and 0 to 0.04.
      if (t0 < 0) {
        span_integral(*gradient, stops, t0 + 1, 1, sum);
        t0 = 0;
      }
      if (t1 > 1) {
        span_integral(*gradient, stops, 0, t1 - 1, sum);
        t1 = 1;
      }
      span_integral(*gradient, stops, t0, t1, sum);
      std::uint32_t px = 0;
      for (int k = 0; k < 4; ++k) {
        // Dividing by the slice's length turns the integral into a mean. Adding 0.5 makes the cast
        // below round to nearest.
        const double v = std::clamp(sum[k] / (2 * half) + 0.5, 0.0, 255.0);
        // Red, green and blue shift by 16, 8 and 0 bits and alpha by 24, the layout of the image's
        // 32-bit pixels.
        px |= static_cast<std::uint32_t>(v) << (k == 3 ? 24 : 16 - 8 * k);
      }
      row[i] = px;
    }
  }
  *slot = Entry{gradient, *gradient, key, scale, std::move(image), ++clock_};
  // Points into the cache's own slot, so a later miss that takes this slot replaces the image
  // behind it.
  return &slot->image;
}

}  // namespace tui
