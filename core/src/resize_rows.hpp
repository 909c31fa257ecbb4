// The resampler's row machinery, shared by the whole-canvas resize and the resize that decodes
// its source rows band by band.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <unordered_set>
#include <vector>

#include "core/resize.hpp"

namespace core {

// For every output position: the first source index and `taps` weights (zero-padded to `stride`).
struct Weights {
  std::vector<std::uint32_t> start;
  std::vector<std::uint32_t> count;
  std::vector<float> w;
  std::uint32_t stride = 0;
};

Weights make_weights(std::uint32_t src, std::uint32_t dst, ResizeFilter filter);

// Source row y as RGBA; asked in increasing order of y, each once. Null stops the band.
using SourceRow = std::function<const std::uint8_t*(std::uint32_t y)>;

// Output rows [first, last) of the resample into `out` (the whole output); false when the
// source stopped.
bool resample_rows(const SourceRow& source, std::uint32_t width, const Weights& wx, const Weights& wy,
                   std::uint32_t out_width, bool premultiply, std::uint32_t first, std::uint32_t last,
                   std::uint8_t* out);

// Opaque images of at most this many colours are drawn, not photographed.
inline constexpr std::size_t PALETTE_LIMIT = 256;

// Distinct 32-bit pixel values, counted until there are more than PALETTE_LIMIT.
class ColourCount {
 public:
  void add(std::span<const std::uint8_t> rgba);
  void merge(const ColourCount& other);
  bool many() const { return many_; }

 private:
  std::unordered_set<std::uint32_t> seen_;
  bool many_ = false;
};

ResizeFilter opaque_resize_filter(bool enlarges, bool many_colours);

// How many bands of output rows the resample runs on.
std::size_t resample_band_count(std::uint32_t out_height);
// Where those bands start, and out_height last. Even bands for lead_share 0; for a source whose
// band must first pass over every row before it (costing lead_share of what a row inside the
// band costs), bands that shrink down the image so that all end at about the same time.
std::vector<std::uint32_t> band_bounds(std::uint32_t out_height, double lead_share);

// One band's source rows: row(y) for y increasing from the first the band needs (some may be
// passed over). An error ends the band.
class BandSource {
 public:
  virtual ~BandSource() = default;
  virtual tlib::image::ImageResult<const std::uint8_t*> row(std::uint32_t y) = 0;
};
using OpenBand = std::function<std::unique_ptr<BandSource>()>;

struct BandedResample {
  tlib::image::Bytes pixels;
  bool many_colours = true;  // as counted over every source row when asked, else true
};

// The resample of a width x height source in the bands of output rows `bounds` gives, each band
// reading its rows from its own source. The first band's failure ends the run (the others stop
// at their next row) and is the result.
tlib::image::ImageResult<BandedResample> resample_from_bands(const OpenBand& open, std::uint32_t width,
                                                             std::uint32_t height, ResizeTarget target,
                                                             ResizeFilter filter, bool count_colours,
                                                             std::span<const std::uint32_t> bounds);

}  // namespace core
