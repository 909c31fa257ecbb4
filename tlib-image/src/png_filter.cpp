/*
 * Turns a band of image rows into filtered PNG scanlines, choosing a filter for each row. A source
 * row is first brought to its PNG byte layout, then run through the allowed filters against the
 * unfiltered row above, and the cheapest result goes to the output. Nothing carries over between
 * calls: a band that starts below the top reads the row above it from the source again, so bands
 * can be filtered in any order.
 */
#include "png_filter.hpp"

#include <png.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace tlib::image {

namespace {

enum FilterType : std::uint8_t { NONE = 0, SUB = 1, UP = 2, AVG = 3, PAETH = 4 };
// Indexed by FilterType, so the two must keep the same order; the enum values are also the type
// bytes written to the output.
constexpr int FILTER_BITS[] = {PNG_FILTER_NONE, PNG_FILTER_SUB, PNG_FILTER_UP, PNG_FILTER_AVG, PNG_FILTER_PAETH};

// One row in the PNG layout: a pointer into the source when it already is, else packed here.
const std::uint8_t* row_of(const PngRows& rows, std::uint32_t y, std::uint8_t* scratch) {
  const std::size_t w = rows.width;
  const std::uint8_t* src = rows.data + std::size_t{y} * w * (rows.form == PngRowForm::Indices ? 1 : 4);
  switch (rows.form) {
    case PngRowForm::Indices:
    case PngRowForm::Rgba: return src;
    case PngRowForm::Grey:
      // Only the red byte is kept, so this form suits pixels whose red, green and blue are equal.
      for (std::size_t i = 0; i < w; ++i) scratch[i] = src[4 * i];
      return scratch;
    case PngRowForm::GreyAlpha:
      for (std::size_t i = 0; i < w; ++i) scratch[2 * i] = src[4 * i], scratch[2 * i + 1] = src[4 * i + 3];
      return scratch;
    case PngRowForm::Rgb:
      for (std::size_t i = 0; i < w; ++i) {
        scratch[3 * i] = src[4 * i];
        scratch[3 * i + 1] = src[4 * i + 1];
        scratch[3 * i + 2] = src[4 * i + 2];
      }
      return scratch;
  }
  return src;
}

// Picks whichever of left (a), above (b) and upper left (c) lies closest to a + b - c. Ties go to
// a, then b, the order a PNG decoder repeats. For 10, 20 and 12 the estimate is 18 and the
// distances are 8, 2 and 6, so 20 is returned.
inline std::uint8_t paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return static_cast<std::uint8_t>(a);
  return static_cast<std::uint8_t>(pb <= pc ? b : c);
}

// Filters one row with `type` into out and returns the sum of the filtered bytes' magnitudes.
std::uint64_t apply(FilterType type, const std::uint8_t* x, const std::uint8_t* p, std::size_t n, std::size_t bpp,
                    std::uint8_t* out) {
  switch (type) {
    case NONE: std::memcpy(out, x, n); break;
    case SUB:
      for (std::size_t i = 0; i < bpp && i < n; ++i) out[i] = x[i];
      for (std::size_t i = bpp; i < n; ++i) out[i] = static_cast<std::uint8_t>(x[i] - x[i - bpp]);
      break;
    case UP:
      for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(x[i] - p[i]);
      break;
    case AVG:
      // The first pixel has no left neighbour; it counts as 0, which leaves half the byte above.
      for (std::size_t i = 0; i < bpp && i < n; ++i) out[i] = static_cast<std::uint8_t>(x[i] - (p[i] >> 1));
      for (std::size_t i = bpp; i < n; ++i) out[i] = static_cast<std::uint8_t>(x[i] - ((x[i - bpp] + p[i]) >> 1));
      break;
    case PAETH:
      for (std::size_t i = 0; i < bpp && i < n; ++i) out[i] = static_cast<std::uint8_t>(x[i] - p[i]);
      for (std::size_t i = bpp; i < n; ++i) out[i] = static_cast<std::uint8_t>(x[i] - paeth(x[i - bpp], p[i], p[i - bpp]));
      break;
  }
  std::uint64_t sum = 0;
  // A byte of 255 reads as -1 and costs 1, while 128 costs 128.
  for (std::size_t i = 0; i < n; ++i) sum += static_cast<std::uint64_t>(std::abs(static_cast<std::int8_t>(out[i])));
  return sum;
}

}  // namespace

std::size_t png_bytes_per_pixel(PngRowForm form) {
  switch (form) {
    case PngRowForm::Indices:
    case PngRowForm::Grey: return 1;
    case PngRowForm::GreyAlpha: return 2;
    case PngRowForm::Rgb: return 3;
    case PngRowForm::Rgba: return 4;
  }
  return 4;
}

void filter_png_rows(const PngRows& rows, std::uint32_t first, std::uint32_t count, int filters, std::uint8_t* out) {
  const std::size_t n = png_row_bytes(rows), bpp = png_bytes_per_pixel(rows.form);
  std::vector<FilterType> candidates;
  for (std::uint8_t t = NONE; t <= PAETH; ++t)
    if (filters & FILTER_BITS[t]) candidates.push_back(static_cast<FilterType>(t));
  if (candidates.empty()) candidates.push_back(NONE);
  // Two packed rows (this and the one above), the zero row above the first, and a trial row.
  std::vector<std::uint8_t> scratch(n * 4, 0);
  std::uint8_t* packed[2] = {scratch.data(), scratch.data() + n};
  const std::uint8_t* zero_row = scratch.data() + 2 * n;
  std::uint8_t* trial = scratch.data() + 3 * n;
  // The row above goes into the second buffer because row k = 0 packs into the first; alternating
  // from there keeps the prior row intact while the current one is packed.
  const std::uint8_t* prior = first == 0 ? zero_row : row_of(rows, first - 1, packed[1]);
  for (std::uint32_t k = 0; k < count; ++k) {
    const std::uint8_t* x = row_of(rows, first + k, packed[k & 1]);
    std::uint8_t* dst = out + std::size_t{k} * (n + 1);
    FilterType best = candidates[0];
    std::uint64_t best_sum = apply(best, x, prior, n, bpp, dst + 1);
    for (std::size_t c = 1; c < candidates.size(); ++c) {
      const std::uint64_t sum = apply(candidates[c], x, prior, n, bpp, trial);
      // The strict comparison lets the lower-numbered filter win a tie.
      if (sum < best_sum) {
        best_sum = sum;
        best = candidates[c];
        std::memcpy(dst + 1, trial, n);
      }
    }
    dst[0] = best;
    prior = x;
  }
}

}  // namespace tlib::image
