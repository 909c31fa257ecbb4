// An lcms2 transform to sRGB sampled once on a regular grid of the RGB cube, then evaluated per
// pixel by tetrahedral interpolation: lcms2 computes every colour, this only looks them up.
#pragma once

#include <lcms2.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tlib::image {

// Below this many pixels sampling the grid costs more than lcms2's own per-pixel transform saves:
// a98 to sRGB breaks even near half a million pixels (about 13 ms either way).
inline constexpr std::size_t ICC_GRID_MIN_PIXELS = std::size_t{1} << 19;

class IccGrid {
 public:
  static constexpr std::uint32_t POINTS = 33;  // per axis
  static constexpr std::uint32_t CELLS = POINTS - 1;
  // Fixed-point formats: weights sum to 1 << WEIGHT_BITS, so each fits a signed 16-bit lane;
  // nodes hold linear light 1.0 as 1 << NODE_BITS; the output tables take it as 1 << LINEAR_BITS.
  static constexpr int WEIGHT_BITS = 14;
  static constexpr int NODE_BITS = 14;
  static constexpr int LINEAR_BITS = 15;

  // Has lcms2 convert the grid from `source` to sRGB with `intent`, in float and as linear light
  // (sRGB's primaries with identity curves), so that values past the gamut edge survive and the
  // steep foot of the sRGB curve is met once per pixel, exactly, in lcms2's own curve sampled
  // into the output tables. Nullopt when lcms2 builds no such transform (grey, CMYK, damaged).
  static std::optional<IccGrid> sample(cmsContext ctx, cmsHPROFILE source, cmsUInt32Number intent);

  // Converts the colour bytes of every whole 4-byte pixel in place; alpha and any tail stay.
  void apply(std::span<std::uint8_t> rgba) const;
  // The same result without vector instructions: the fallback, and the check on the fast path.
  void apply_portable(std::span<std::uint8_t> rgba) const;

 private:
  IccGrid() = default;
  template <bool VECTOR>
  void run(std::span<std::uint8_t> rgba) const;

  // Per node, R, G, B order with B fastest: linear R, G, B (-2..2, so that values past the gamut
  // edge survive until the result clips) and a pad, so that a node is one 8-byte load.
  std::vector<std::int16_t> nodes_;
  // Per channel, 1 << LINEAR_BITS entries: linear light to the 8-bit sRGB value.
  std::vector<std::uint8_t> encode_;
};

}  // namespace tlib::image
