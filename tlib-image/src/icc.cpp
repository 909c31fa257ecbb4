// Colour profiles: keep a profile with the pixels or convert the pixels to sRGB through lcms2.
#include <lcms2.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

#include "decode_internal.hpp"
#include "icc_grid.hpp"
#include "tlib_image/parallel.hpp"
#include "writers.hpp"

namespace tlib::image {

namespace {

// Each call owns its context, so concurrent workers share no lcms2 state.
struct LcmsContext {
  cmsContext ctx = cmsCreateContext(nullptr, nullptr);
  ~LcmsContext() {
    if (ctx) cmsDeleteContext(ctx);
  }
};

struct Profile {
  cmsHPROFILE h = nullptr;
  ~Profile() {
    if (h) cmsCloseProfile(h);
  }
};

struct Transform {
  cmsHTRANSFORM h = nullptr;
  ~Transform() {
    if (h) cmsDeleteTransform(h);
  }
};

// Pixels [first, first + n) on several threads, each band short enough for one lcms2 call.
constexpr std::size_t BAND_MIN_PIXELS = std::size_t{1} << 16;
constexpr std::size_t BAND_MAX_PIXELS = std::size_t{1} << 30;

void in_bands(std::size_t pixels, const std::function<void(std::size_t, std::size_t)>& fn) {
  const std::size_t bands = std::max(band_count(pixels, BAND_MIN_PIXELS), (pixels + BAND_MAX_PIXELS - 1) / BAND_MAX_PIXELS);
  run_bands(bands, [&](std::size_t band) {
    const std::size_t first = pixels * band / bands, last = pixels * (band + 1) / bands;
    fn(first, last - first);
  });
}

}  // namespace

void convert_icc_to_srgb(std::span<std::uint8_t> rgba, ByteView icc) {
  if (icc.empty() || icc.size() > 0xFFFFFFFFu || rgba.size() < 4) return;
  LcmsContext context;
  if (!context.ctx) return;
  Profile source{cmsOpenProfileFromMemTHR(context.ctx, icc.data(), static_cast<cmsUInt32Number>(icc.size()))};
  if (!source.h) return;
  Profile srgb{cmsCreate_sRGBProfileTHR(context.ctx)};
  if (!srgb.h) return;
  const std::size_t pixels = rgba.size() / 4;
  if (pixels >= ICC_GRID_MIN_PIXELS) {
    // Large images: lcms2 converts a grid of the RGB cube once and the pixels interpolate in it.
    // Whatever lcms2 refuses here falls through to the direct transform, which decides as before.
    if (const auto grid = IccGrid::sample(context.ctx, source.h, INTENT_PERCEPTUAL)) {
      in_bands(pixels, [&](std::size_t first, std::size_t n) { grid->apply(rgba.subspan(first * 4, n * 4)); });
      return;
    }
  }
  // Grey, CMYK and other non-RGB sources get no RGBA transform: lcms2 refuses the mismatch.
  // Without its one-colour cache the transform may run on several threads at once.
  Transform t{cmsCreateTransformTHR(context.ctx, source.h, TYPE_RGBA_8, srgb.h, TYPE_RGBA_8, INTENT_PERCEPTUAL,
                                    cmsFLAGS_NOCACHE)};
  if (!t.h) return;
  // In place, without alpha copying: lcms2 writes the colour bytes and leaves alpha as it was.
  in_bands(pixels, [&](std::size_t first, std::size_t n) {
    cmsDoTransform(t.h, rgba.data() + first * 4, rgba.data() + first * 4, static_cast<cmsUInt32Number>(n));
  });
}

std::optional<Bytes> apply_icc_profile(std::span<std::uint8_t> rgba, std::optional<Bytes> icc, bool keep_icc) {
  if (!icc) return std::nullopt;
  if (keep_icc && icc_is_rgb_or_gray(*icc)) return icc;
  convert_icc_to_srgb(rgba, *icc);
  return std::nullopt;
}

std::unique_ptr<CmykToSrgb> CmykToSrgb::open(ByteView icc, bool inverted, bool sixteen) {
  if (icc.size() < 20 || icc.size() > 0xFFFFFFFFu || std::memcmp(icc.data() + 16, "CMYK", 4) != 0) return nullptr;
  std::unique_ptr<CmykToSrgb> c(new CmykToSrgb);
  cmsContext ctx = cmsCreateContext(nullptr, nullptr);
  if (!ctx) return nullptr;
  c->context_ = ctx;
  Profile source{cmsOpenProfileFromMemTHR(ctx, icc.data(), static_cast<cmsUInt32Number>(icc.size()))};
  Profile srgb{cmsCreate_sRGBProfileTHR(ctx)};
  if (!source.h || !srgb.h) return nullptr;
  const cmsUInt32Number input = sixteen ? (inverted ? TYPE_CMYK_16_REV : TYPE_CMYK_16)
                                         : (inverted ? TYPE_CMYK_8_REV : TYPE_CMYK_8);
  c->transform_ = cmsCreateTransformTHR(ctx, source.h, input, srgb.h, TYPE_RGBA_8, INTENT_PERCEPTUAL, 0);
  if (!c->transform_) return nullptr;
  return c;
}

CmykToSrgb::~CmykToSrgb() {
  if (transform_) cmsDeleteTransform(static_cast<cmsHTRANSFORM>(transform_));
  if (context_) cmsDeleteContext(static_cast<cmsContext>(context_));
}

void CmykToSrgb::convert(const std::uint8_t* cmyk, std::uint8_t* rgba, std::size_t n) const {
  // lcms2 leaves the output's alpha byte as it finds it.
  for (std::size_t i = 0; i < n; ++i) rgba[i * 4 + 3] = 255;
  cmsDoTransform(static_cast<cmsHTRANSFORM>(transform_), cmyk, rgba, static_cast<cmsUInt32Number>(n));
}

}  // namespace tlib::image
