// Separable resampling: each source row is filtered horizontally once (per band of output rows)
// into a small ring of float rows, and each output row is a weighted sum of the ring's rows. Pixels are four-float
// vectors so that both passes run on whole pixels at a time.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "core/resize.hpp"
#include "resize_rows.hpp"
#include "tlib_image/parallel.hpp"

namespace core {

namespace {

using tlib::image::Bytes;
using tlib::image::ImageError;

typedef float v4 __attribute__((vector_size(16)));

constexpr double MITCHELL_B = 1.0 / 3.0;
constexpr std::uint32_t MIN_BAND_ROWS = 16;  // output rows; thinner bands repeat too much of the horizontal pass
constexpr double MITCHELL_C = 1.0 / 3.0;
// An end within 12 % of the one pass, and seven bands at most: each band past those costs nearly
// a whole pass of CPU, and on a busy machine that CPU is what the other bands wait for (measured
// on 15 busy cores: fewer bands ended sooner, for sources of half and of a third of a byte a pixel).
constexpr double LEAD_BANDS_SLACK = 0.12;
constexpr std::size_t LEAD_BANDS_MAX = 7;

double mitchell(double x) {
  constexpr double B = MITCHELL_B, C = MITCHELL_C;
  x = std::fabs(x);
  if (x < 1.0) return ((12 - 9 * B - 6 * C) * x * x * x + (-18 + 12 * B + 6 * C) * x * x + (6 - 2 * B)) / 6;
  if (x < 2.0)
    return ((-B - 6 * C) * x * x * x + (6 * B + 30 * C) * x * x + (-12 * B - 48 * C) * x + (8 * B + 24 * C)) / 6;
  return 0;
}

double sinc(double x) {
  if (x == 0.0) return 1.0;
  const double px = std::numbers::pi * x;
  return std::sin(px) / px;
}

double lanczos3(double x) { return std::fabs(x) < 3.0 ? sinc(x) * sinc(x / 3.0) : 0.0; }

}  // namespace

Weights make_weights(std::uint32_t src, std::uint32_t dst, ResizeFilter filter) {
  const double support_unit = filter == ResizeFilter::Lanczos3 ? 3.0 : 2.0;
  double (*kernel)(double) = filter == ResizeFilter::Lanczos3 ? lanczos3 : mitchell;
  const double scale = static_cast<double>(src) / dst;
  const double fscale = std::max(scale, 1.0);  // widen the kernel when shrinking
  const double support = support_unit * fscale;
  Weights out;
  out.stride = static_cast<std::uint32_t>(std::min<double>(std::ceil(support) * 2 + 1, src));
  out.start.resize(dst);
  out.count.resize(dst);
  out.w.assign(static_cast<std::size_t>(dst) * out.stride, 0.0f);
  std::vector<double> tmp(out.stride);
  for (std::uint32_t i = 0; i < dst; ++i) {
    const double center = (i + 0.5) * scale;
    auto lo = static_cast<std::int64_t>(std::floor(center - support + 0.5));
    auto hi = static_cast<std::int64_t>(std::floor(center + support + 0.5));
    lo = std::max<std::int64_t>(lo, 0);
    hi = std::min<std::int64_t>(hi, src);
    if (hi - lo > out.stride) hi = lo + out.stride;
    if (hi <= lo) {  // cannot happen for sane sizes; keep one tap so the sum is never empty
      lo = std::min<std::int64_t>(static_cast<std::int64_t>(center), src - 1);
      hi = lo + 1;
    }
    double sum = 0;
    const auto n = static_cast<std::uint32_t>(hi - lo);
    for (std::uint32_t k = 0; k < n; ++k) {
      tmp[k] = kernel((lo + k + 0.5 - center) / fscale);
      sum += tmp[k];
    }
    if (sum == 0.0) {
      tmp[0] = 1.0;
      sum = 1.0;
      for (std::uint32_t k = 1; k < n; ++k) tmp[k] = 0.0;
    }
    out.start[i] = static_cast<std::uint32_t>(lo);
    out.count[i] = n;
    float* w = out.w.data() + static_cast<std::size_t>(i) * out.stride;
    for (std::uint32_t k = 0; k < n; ++k) w[k] = static_cast<float>(tmp[k] / sum);
  }
  return out;
}

namespace {

void load_row(const std::uint8_t* src, std::uint32_t width, bool premultiply, v4* out) {
  constexpr float INV255 = 1.0f / 255.0f;
  for (std::uint32_t x = 0; x < width; ++x) {
    const std::uint8_t* p = src + static_cast<std::size_t>(x) * 4;
    v4 v = {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]), static_cast<float>(p[3])};
    if (premultiply) {
      const float a = v[3] * INV255;
      v = v * (v4){a, a, a, 1.0f};
    }
    out[x] = v;
  }
}

void filter_row(const v4* src, const Weights& wx, std::uint32_t out_width, v4* out) {
  for (std::uint32_t x = 0; x < out_width; ++x) {
    const v4* p = src + wx.start[x];
    const float* w = wx.w.data() + static_cast<std::size_t>(x) * wx.stride;
    const std::uint32_t n = wx.count[x];
    v4 acc = {0, 0, 0, 0};
    for (std::uint32_t k = 0; k < n; ++k) acc += p[k] * w[k];
    out[x] = acc;
  }
}

std::uint8_t to_byte(float v) {
  v = v < 0.0f ? 0.0f : (v > 255.0f ? 255.0f : v);
  return static_cast<std::uint8_t>(v + 0.5f);
}

void store_row(const v4* acc, std::uint32_t width, bool premultiplied, std::uint8_t* out) {
  for (std::uint32_t x = 0; x < width; ++x) {
    v4 v = acc[x];
    std::uint8_t* o = out + static_cast<std::size_t>(x) * 4;
    const std::uint8_t a = to_byte(v[3]);
    if (premultiplied) {
      if (a == 0) {
        o[0] = o[1] = o[2] = o[3] = 0;
        continue;
      }
      const float k = 255.0f / std::max(v[3], 0.5f);
      v = v * (v4){k, k, k, 1.0f};
    }
    o[0] = to_byte(v[0]);
    o[1] = to_byte(v[1]);
    o[2] = to_byte(v[2]);
    o[3] = a;
  }
}

}  // namespace

bool resample_rows(const SourceRow& source, std::uint32_t width, const Weights& wx, const Weights& wy,
                   std::uint32_t out_width, bool premultiply, std::uint32_t first, std::uint32_t last,
                   std::uint8_t* out) {
  const std::size_t ring_rows = wy.stride;
  std::vector<v4> source_row(width);
  std::vector<v4> ring(ring_rows * out_width);
  std::vector<v4> acc(out_width);
  std::int64_t next_row = 0;  // next source row to filter horizontally into the ring
  for (std::uint32_t y = first; y < last; ++y) {
    const std::uint32_t lo = wy.start[y], n = wy.count[y];
    next_row = std::max<std::int64_t>(next_row, lo);
    for (; next_row < static_cast<std::int64_t>(lo + n); ++next_row) {
      const std::uint8_t* row = source(static_cast<std::uint32_t>(next_row));
      if (!row) return false;
      load_row(row, width, premultiply, source_row.data());
      filter_row(source_row.data(), wx, out_width, ring.data() + static_cast<std::size_t>(next_row % ring_rows) * out_width);
    }
    std::fill(acc.begin(), acc.end(), v4{0, 0, 0, 0});
    const float* w = wy.w.data() + static_cast<std::size_t>(y) * wy.stride;
    for (std::uint32_t k = 0; k < n; ++k) {
      const v4* row = ring.data() + static_cast<std::size_t>((lo + k) % ring_rows) * out_width;
      const float wk = w[k];
      for (std::uint32_t x = 0; x < out_width; ++x) acc[x] += row[x] * wk;
    }
    store_row(acc.data(), out_width, premultiply, out + static_cast<std::size_t>(y) * out_width * 4);
  }
  return true;
}

std::size_t resample_band_count(std::uint32_t out_height) {
  return std::clamp<std::size_t>(out_height / MIN_BAND_ROWS, 1, tlib::image::thread_cap());
}

std::vector<std::uint32_t> band_bounds(std::uint32_t out_height, double lead_share) {
  std::size_t bands = resample_band_count(out_height);
  std::vector<std::uint32_t> bounds{0};
  if (!(lead_share > 0.0 && lead_share < 1.0)) {
    for (std::size_t band = 1; band <= bands; ++band)
      bounds.push_back(static_cast<std::uint32_t>(std::uint64_t{out_height} * band / bands));
    return bounds;
  }
  // Band k starts after a share s_k of the rows and takes (T - lead * s_k) / work of them, T the
  // same for every band: s_k = (1 - q^k) / (1 - q^n) with q = 1 - lead / work. T is the passing
  // over of all rows divided by 1 - q^n, so n stops where q^n reaches the slack.
  const double q = 1.0 - lead_share;
  bands = std::min({bands, LEAD_BANDS_MAX,
                    static_cast<std::size_t>(std::ceil(std::log(LEAD_BANDS_SLACK) / std::log(q)))});
  const double all = 1.0 - std::pow(q, static_cast<double>(bands));
  for (std::size_t band = 1; band < bands; ++band) {
    const double share = (1.0 - std::pow(q, static_cast<double>(band))) / all;
    const auto row = static_cast<std::uint32_t>(std::lround(share * out_height));
    if (row >= bounds.back() + MIN_BAND_ROWS && row + MIN_BAND_ROWS <= out_height) bounds.push_back(row);
  }
  bounds.push_back(out_height);
  return bounds;
}

tlib::image::ImageResult<Bytes> resample_rgba(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                              std::uint32_t height, ResizeTarget target, ResizePlan plan) {
  if (width == 0 || height == 0 || target.width == 0 || target.height == 0)
    return std::unexpected(ImageError::encoding("크기가 0이다"));
  if (rgba.size() != std::uint64_t{width} * height * 4)
    return std::unexpected(ImageError::encoding("버퍼 길이가 맞지 않는다"));
  const std::uint64_t out_size = std::uint64_t{target.width} * target.height * 4;
  if (out_size > RESIZE_MAX_PIXELS * 4) return std::unexpected(ImageError::limits(target.width, target.height));

  const Weights wx = make_weights(width, target.width, plan.filter);
  const Weights wy = make_weights(height, target.height, plan.filter);
  Bytes out(static_cast<std::size_t>(out_size), 0);
  // Bands of output rows on several threads; each band filters the source rows it needs itself,
  // so neighbouring bands repeat a few rows' horizontal pass rather than wait for each other.
  const std::vector<std::uint32_t> bounds = band_bounds(target.height, 0.0);
  const std::size_t row_bytes = std::size_t{width} * 4;
  const SourceRow canvas_row = [&](std::uint32_t y) { return rgba.data() + y * row_bytes; };
  tlib::image::run_bands(bounds.size() - 1, [&](std::size_t band) {
    resample_rows(canvas_row, width, wx, wy, target.width, plan.premultiply, bounds[band], bounds[band + 1],
                  out.data());
  });
  return out;
}

}  // namespace core
