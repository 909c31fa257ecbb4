/*
 * Runs a list of filters over an image of premultiplied 32-bit pixels. run_filters takes them in
 * order and passes one image along: blurs change it through blur_image, and other kinds become a
 * matrix in filter_colour_matrix that apply_colour_matrix applies. A drop shadow instead branches
 * off a tinted, blurred copy, returned beside the image with its offset for the caller to combine.
 * A blur is three rounds of box_line over rows and then columns, with sizes from box_radii.
 * filter_reach estimates the spread of the same list in unscaled units.
 */
#include "paint/paint_filters.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace tui {
namespace {

// Shared by filter_reach and run_filters, so that the reach is worked out from the same filters
// that are run.
constexpr int MAX_RUN = 8;
// The numbers are matched against FilterOp::kind, and draw_backdrop compares with the literals 1
// (blur) and 10 (drop shadow), so the order must not change.
enum FilterKind : std::uint8_t {
  F_BLUR = 1, F_BRIGHTNESS, F_CONTRAST, F_GRAYSCALE, F_SATURATE, F_INVERT, F_OPACITY, F_SEPIA, F_HUE_ROTATE,
  F_DROP_SHADOW,
};
// Bounds the box size to 8193, so a channel sum stays near 2.1 million at most and fits 32 bits
// with ease.
constexpr double MAX_SIGMA = 4096;

// One box pass of the given radius along a line of count pixels with stride, on four 8-bit channels.
void box_line(std::uint32_t* pixels, int count, int stride, int radius, std::vector<std::uint32_t>& tmp) {
  if (radius <= 0 || count <= 1) return;
  tmp.resize(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) tmp[i] = pixels[static_cast<std::ptrdiff_t>(i) * stride];
  const int window = 2 * radius + 1;
  std::uint32_t sum[4] = {0, 0, 0, 0};
  auto add = [&](std::uint32_t pixel, int sign) {
    // A sign of -1 wraps to the largest unsigned value, and modulo 2^32 the product then
    // subtracts.
    for (int c = 0; c < 4; ++c) sum[c] += static_cast<std::uint32_t>(sign) * ((pixel >> (8 * c)) & 0xFF);
  };
  // Pixels outside the line are transparent.
  for (int i = 0; i <= std::min(radius, count - 1); ++i) add(tmp[i], 1);
  for (int i = 0; i < count; ++i) {
    std::uint32_t out = 0;
    // Divides by the full window even at the ends, so edges fade out. With radius 1, the values
    // 255, 0, 0 become 85, 85, 0. Adding half the window rounds to nearest.
    for (int c = 0; c < 4; ++c) out |= ((sum[c] + window / 2) / window) << (8 * c);
    pixels[static_cast<std::ptrdiff_t>(i) * stride] = out;
    const int enter = i + radius + 1;
    const int leave = i - radius;
    if (enter < count) add(tmp[enter], 1);
    if (leave >= 0) add(tmp[leave], -1);
  }
}

// Box sizes whose three passes approximate a Gaussian of the standard deviation.
void box_radii(double sigma, int radii[3]) {
  const double ideal = std::sqrt(12 * sigma * sigma / 3 + 1);
  int lower = static_cast<int>(std::floor(ideal));
  // Sizes must be odd for a box to be centred on its pixel.
  if (lower % 2 == 0) --lower;
  const int upper = lower + 2;
  // The number of passes that use the smaller box. For sigma 3, ideal is 6.08, so lower is 5 and
  // upper 7; m = round(-36 / -24) = 2, which gives radii 2, 2, 3.
  const double m = std::round((12 * sigma * sigma - 3.0 * lower * lower - 12.0 * lower - 9) / (-4.0 * lower - 4));
  for (int i = 0; i < 3; ++i) radii[i] = ((i < m ? lower : upper) - 1) / 2;
}

// Uses only the alpha of the source. The straight colour is scaled by source alpha times its own
// alpha and stored premultiplied: an opaque pixel under a colour of alpha 128 gets alpha 128, and
// a red of 255 becomes 128.
QImage shadow_of(const QImage& source, std::uint32_t colour) {
  QImage out(source.size(), QImage::Format_ARGB32_Premultiplied);
  const std::uint32_t a = colour >> 24, r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
  for (int y = 0; y < source.height(); ++y) {
    const auto* in = reinterpret_cast<const std::uint32_t*>(source.constScanLine(y));
    auto* o = reinterpret_cast<std::uint32_t*>(out.scanLine(y));
    for (int x = 0; x < source.width(); ++x) {
      const std::uint32_t alpha = ((in[x] >> 24) * a + 127) / 255;
      o[x] = (alpha << 24) | (((r * alpha + 127) / 255) << 16) | (((g * alpha + 127) / 255) << 8) |
             ((b * alpha + 127) / 255);
    }
  }
  return out;
}

}  // namespace

float filter_reach(const FilterOp* filters, int count) {
  float reach = 0;
  for (int i = 0; i < std::min(count, MAX_RUN); ++i) {
    const FilterOp& f = filters[i];
    if (f.kind == F_BLUR && f.amount > 0) reach += 3 * f.amount;
    // A blur of 4 followed by a shadow of blur 2 at (5, -3) reaches 12 + 6 + 5 = 23. The larger
    // offset serves for both axes.
    if (f.kind == F_DROP_SHADOW) reach += 3 * std::max(0.0f, f.amount) + std::max(std::fabs(f.x), std::fabs(f.y));
  }
  // An overflowing or NaN sum gives the upper limit rather than spreading into the caller's
  // geometry.
  return std::isfinite(reach) ? std::min(reach, 1e6f) : 1e6f;
}

void blur_image(QImage& image, double sigma) {
  // The negated test also stops NaN.
  if (!(sigma > 0) || image.isNull()) return;
  sigma = std::min(sigma, MAX_SIGMA);
  int radii[3];
  box_radii(sigma, radii);
  // bits() detaches the image from any copies that share its pixels. The cast needs a format of 32
  // bits per pixel.
  auto* bits = reinterpret_cast<std::uint32_t*>(image.bits());
  const int w = image.width(), h = image.height();
  const int stride = static_cast<int>(image.bytesPerLine() / 4);
  std::vector<std::uint32_t> tmp;
  for (int pass = 0; pass < 3; ++pass) {
    for (int y = 0; y < h; ++y) box_line(bits + static_cast<std::ptrdiff_t>(y) * stride, w, 1, radii[pass], tmp);
    // A column is a line whose neighbours lie a whole scan line apart, which is why stride counts
    // pixels, not bytes.
    for (int x = 0; x < w; ++x) box_line(bits + x, h, stride, radii[pass], tmp);
  }
}

// Starts from the identity, so a kind without a case changes nothing. The constant term goes in
// column 3 of the colour rows and column 4 stays 0; apply_colour_matrix reads it from there, so
// the two must agree.
void filter_colour_matrix(const FilterOp& filter, float out[4][5]) {
  float m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  float bias = 0, alpha = 1;
  const float v = filter.amount;
  auto scale = [&](float factor) {
    for (int i = 0; i < 3; ++i) m[i][i] = factor;
  };
  switch (filter.kind) {
    case F_BRIGHTNESS: scale(v); break;
    // Scales around mid grey: at 2 the bias is -0.5, so 0.5 stays 0.5 and 0.75 becomes 1.
    case F_CONTRAST: scale(v); bias = 0.5f - 0.5f * v; break;
    // At 1 this is 1 - x, so 0.2 becomes 0.8; at 0.5 every colour becomes mid grey.
    case F_INVERT: scale(1 - 2 * v); bias = v; break;
    case F_OPACITY: alpha = v; break;  // colours are straight here, so only alpha changes
    case F_GRAYSCALE: {
      // c is the share of the original colour that is kept: 1 yields the identity, and 0 makes all
      // rows equal, hence grey. Amounts above 1 act as 1.
      const float c = 1 - std::clamp(v, 0.0f, 1.0f);
      const float g[3][3] = {{0.2126f + 0.7874f * c, 0.7152f - 0.7152f * c, 0.0722f - 0.0722f * c},
                             {0.2126f - 0.2126f * c, 0.7152f + 0.2848f * c, 0.0722f - 0.0722f * c},
                             {0.2126f - 0.2126f * c, 0.7152f - 0.7152f * c, 0.0722f + 0.9278f * c}};
      std::copy(&g[0][0], &g[0][0] + 9, &m[0][0]);
      break;
    }
    case F_SEPIA: {
      const float c = 1 - std::clamp(v, 0.0f, 1.0f);
      const float s[3][3] = {{0.393f + 0.607f * c, 0.769f - 0.769f * c, 0.189f - 0.189f * c},
                             {0.349f - 0.349f * c, 0.686f + 0.314f * c, 0.168f - 0.168f * c},
                             {0.272f - 0.272f * c, 0.534f - 0.534f * c, 0.131f + 0.869f * c}};
      std::copy(&s[0][0], &s[0][0] + 9, &m[0][0]);
      break;
    }
    // The amount is not clamped, as values above 1 strengthen the colours; 0 gives grey and 1 the
    // identity.
    case F_SATURATE: {
      const float s[3][3] = {{0.213f + 0.787f * v, 0.715f - 0.715f * v, 0.072f - 0.072f * v},
                             {0.213f - 0.213f * v, 0.715f + 0.285f * v, 0.072f - 0.072f * v},
                             {0.213f - 0.213f * v, 0.715f - 0.715f * v, 0.072f + 0.928f * v}};
      std::copy(&s[0][0], &s[0][0] + 9, &m[0][0]);
      break;
    }
    case F_HUE_ROTATE: {
      // The amount is in degrees. Each row sums to 1 at any angle, so greys keep their value.
      const float a = v * std::numbers::pi_v<float> / 180;
      const float c = std::cos(a), s = std::sin(a);
      const float h[3][3] = {
          {0.213f + c * 0.787f - s * 0.213f, 0.715f - c * 0.715f - s * 0.715f, 0.072f - c * 0.072f + s * 0.928f},
          {0.213f - c * 0.213f + s * 0.143f, 0.715f + c * 0.285f + s * 0.140f, 0.072f - c * 0.072f - s * 0.283f},
          {0.213f - c * 0.213f - s * 0.787f, 0.715f - c * 0.715f + s * 0.715f, 0.072f + c * 0.928f + s * 0.072f}};
      std::copy(&h[0][0], &h[0][0] + 9, &m[0][0]);
      break;
    }
    default: break;
  }
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) out[i][j] = m[i][j];
    out[i][3] = bias;
    out[i][4] = 0;
  }
  out[3][0] = out[3][1] = out[3][2] = 0;
  out[3][3] = alpha;
  out[3][4] = 0;
}

void apply_colour_matrix(QImage& image, const float matrix[4][5]) {
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const std::uint32_t px = row[x];
      const float a = static_cast<float>(px >> 24) / 255;
      // Transparent pixels have no colour to recover, and dividing by their alpha would fail.
      if (a == 0) continue;
      // Straight colour in, so that the matrices mean what the filter functions say.
      const float in[3] = {static_cast<float>((px >> 16) & 0xFF) / 255 / a,
                           static_cast<float>((px >> 8) & 0xFF) / 255 / a, static_cast<float>(px & 0xFF) / 255 / a};
      const float na = std::clamp(matrix[3][3] * a, 0.0f, 1.0f);
      std::uint32_t out = static_cast<std::uint32_t>(na * 255 + 0.5f) << 24;
      for (int i = 0; i < 3; ++i) {
        const float c =
            std::clamp(matrix[i][0] * in[0] + matrix[i][1] * in[1] + matrix[i][2] * in[2] + matrix[i][3], 0.0f, 1.0f);
        // Premultiplies again with the new alpha; i = 0, 1, 2 lands in the red, green and blue
        // bytes.
        out |= static_cast<std::uint32_t>(c * na * 255 + 0.5f) << (16 - 8 * i);
      }
      row[x] = out;
    }
  }
}

FilterResult run_filters(const QImage& input, const FilterOp* filters, int count, double device_scale) {
  FilterResult r;
  // Shares the pixels with input until the first filter writes, which detaches a private copy and
  // leaves input unchanged.
  r.image = input;
  if (!std::isfinite(device_scale) || device_scale <= 0) device_scale = 1;
  bool shadow_done = false;
  for (int i = 0; i < std::min(count, MAX_RUN); ++i) {
    const FilterOp& f = filters[i];
    if (f.kind == F_BLUR) {
      if (f.amount > 0) blur_image(r.image, f.amount * device_scale);
    } else if (f.kind == F_DROP_SHADOW) {
      // Only the first drop shadow in the list counts. It is taken from the image as filtered so
      // far.
      if (shadow_done) continue;
      shadow_done = true;
      r.shadow = shadow_of(r.image, f.color);
      blur_image(r.shadow, std::max(0.0f, f.amount) * device_scale);
      const double dx = f.x * device_scale, dy = f.y * device_scale;
      // Clamped before rounding so that the result fits an int.
      r.shadow_offset = QPoint(static_cast<int>(std::lround(std::clamp(dx, -1e6, 1e6))),
                               static_cast<int>(std::lround(std::clamp(dy, -1e6, 1e6))));
    } else {
      float m[4][5];
      filter_colour_matrix(f, m);
      apply_colour_matrix(r.image, m);
    }
  }
  return r;
}

}  // namespace tui
