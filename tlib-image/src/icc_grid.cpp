// Sampling: lcms2 converts the grid nodes and provides the sRGB curve for the output tables.
#include <algorithm>
#include <cmath>
#include <utility>

#include "icc_grid.hpp"

namespace tlib::image {

namespace {

struct OwnedProfile {
  cmsHPROFILE h = nullptr;
  ~OwnedProfile() {
    if (h) cmsCloseProfile(h);
  }
};

struct OwnedTransform {
  cmsHTRANSFORM h = nullptr;
  ~OwnedTransform() {
    if (h) cmsDeleteTransform(h);
  }
};

struct OwnedCurve {
  cmsToneCurve* h = nullptr;
  ~OwnedCurve() {
    if (h) cmsFreeToneCurve(h);
  }
};

// lcms2's sRGB profile with identity tone curves: the same primaries, linear light out.
cmsHPROFILE linear_srgb(cmsContext ctx) {
  OwnedProfile p{cmsCreate_sRGBProfileTHR(ctx)};
  OwnedCurve identity{cmsBuildGamma(ctx, 1.0)};
  if (!p.h || !identity.h) return nullptr;
  for (const cmsTagSignature tag : {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag}) {
    if (!cmsWriteTag(p.h, tag, identity.h)) return nullptr;
  }
  return std::exchange(p.h, nullptr);
}

// Linear light to 8-bit through a rising tone curve (8-bit value to linear light): the value k
// holds from where the curve gives (k - 0.5) / 255 to where it gives (k + 0.5) / 255, so that 255
// evaluations of lcms2's curve fill the table with exactly its rounded inverse.
void fill_encode(const cmsToneCurve* curve, std::uint8_t* out) {
  constexpr std::int32_t SIZE = 1 << IccGrid::LINEAR_BITS;
  std::int32_t i = 0;
  for (std::int32_t k = 0; k < 255; ++k) {
    const float edge = cmsEvalToneCurveFloat(curve, (static_cast<float>(k) + 0.5f) / 255.0f);
    const float end = std::clamp(std::ceil(edge * SIZE), 0.0f, static_cast<float>(SIZE));
    for (; i < static_cast<std::int32_t>(end); ++i) out[i] = static_cast<std::uint8_t>(k);
  }
  for (; i < SIZE; ++i) out[i] = 255;
}

}  // namespace

std::optional<IccGrid> IccGrid::sample(cmsContext ctx, cmsHPROFILE source, cmsUInt32Number intent) {
  OwnedProfile srgb{cmsCreate_sRGBProfileTHR(ctx)};
  OwnedProfile linear{linear_srgb(ctx)};
  if (!srgb.h || !linear.h) return std::nullopt;
  OwnedTransform transform{cmsCreateTransformTHR(ctx, source, TYPE_RGB_FLT, linear.h, TYPE_RGB_FLT, intent, 0)};
  if (!transform.h) return std::nullopt;

  IccGrid grid;
  grid.encode_.resize(std::size_t{3} << LINEAR_BITS);
  const cmsTagSignature tags[3] = {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag};
  for (std::size_t c = 0; c < 3; ++c) {
    const auto* curve = static_cast<const cmsToneCurve*>(cmsReadTag(srgb.h, tags[c]));
    if (!curve || !cmsIsToneCurveMonotonic(curve)) return std::nullopt;
    fill_encode(curve, grid.encode_.data() + (c << LINEAR_BITS));
  }

  constexpr std::size_t count = std::size_t{POINTS} * POINTS * POINTS;
  std::vector<float> in(count * 3), out(count * 3);
  std::size_t k = 0;
  for (std::uint32_t r = 0; r < POINTS; ++r) {
    for (std::uint32_t g = 0; g < POINTS; ++g) {
      for (std::uint32_t b = 0; b < POINTS; ++b) {
        for (const std::uint32_t v : {r, g, b}) in[k++] = static_cast<float>(v) / CELLS;
      }
    }
  }
  cmsDoTransform(transform.h, in.data(), out.data(), static_cast<cmsUInt32Number>(count));

  grid.nodes_.resize(count * 4);
  constexpr float LIMIT = 32767.0f / (1 << NODE_BITS);
  for (std::size_t i = 0; i < count; ++i) {
    for (std::size_t c = 0; c < 3; ++c) {
      // Outside the sRGB gamut lcms2's float results run past 0..1. Keeping them lets the
      // interpolation follow the smooth surface through the gamut edge and clip only the result;
      // clipped nodes would bend every cell the edge crosses.
      const float lin = out[i * 3 + c];
      const float v = lin > -LIMIT ? std::min(lin, LIMIT) : -LIMIT;  // NaN gives -LIMIT
      grid.nodes_[i * 4 + c] = static_cast<std::int16_t>(std::lround(v * (1 << NODE_BITS)));
    }
    grid.nodes_[i * 4 + 3] = 0;
  }
  return grid;
}

}  // namespace tlib::image
