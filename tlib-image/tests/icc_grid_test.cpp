// The sampled-grid path of the ICC step on large images: accuracy against lcms2's own direct
// transform, what it leaves alone, the small-image fallback, and concurrent callers.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "icc_grid.hpp"
#include "image_test_support.hpp"

namespace tlib::image {
namespace {

namespace fs = std::filesystem;

const fs::path ICC_DIR = "/usr/share/color/icc";
const fs::path A98 = ICC_DIR / "ghostscript/a98.icc";

// lcms2 itself, pixel by pixel: the transform convert_icc_to_srgb makes for small images.
Bytes direct(Bytes rgba, const Bytes& icc) {
  cmsContext ctx = cmsCreateContext(nullptr, nullptr);
  cmsHPROFILE src = cmsOpenProfileFromMemTHR(ctx, icc.data(), static_cast<cmsUInt32Number>(icc.size()));
  cmsHPROFILE srgb = cmsCreate_sRGBProfileTHR(ctx);
  // Without a usable source profile, or where lcms2 cannot build an RGBA transform from it, the
  // handle stays null and the pixels come back unchanged. The test of unusable profiles relies on
  // this.
  cmsHTRANSFORM t =
      src ? cmsCreateTransformTHR(ctx, src, TYPE_RGBA_8, srgb, TYPE_RGBA_8, INTENT_PERCEPTUAL, 0) : nullptr;
  // Works in place and counts pixels, not bytes. With no flag for copying alpha, lcms2 leaves the
  // fourth channel as it was.
  if (t) cmsDoTransform(t, rgba.data(), rgba.data(), static_cast<cmsUInt32Number>(rgba.size() / 4));
  if (t) cmsDeleteTransform(t);
  if (src) cmsCloseProfile(src);
  cmsCloseProfile(srgb);
  cmsDeleteContext(ctx);
  return rgba;
}

// Takes the pixels by value, so the caller's buffer stays as it was for comparison.
Bytes converted(Bytes rgba, const Bytes& icc) {
  convert_icc_to_srgb(rgba, icc);
  return rgba;
}

int max_difference(const Bytes& a, const Bytes& b) {
  int worst = 0;
  // The bytes are promoted to int before the subtraction, so the difference can be negative. Only
  // the common length is compared.
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
  return worst;
}

// `pattern` (whole pixels) once, or repeated up to at least `pixels` pixels; alpha cycles 0..250.
Bytes tiled(const Bytes& pattern, std::size_t pixels) {
  Bytes out;
  out.reserve(pixels * 4 + pattern.size());
  // The body runs at least once, so a target of 0 gives one copy. Copies are whole, so the result
  // may overshoot: 3328 pattern pixels and a target of 20000 give 7 copies, 23296 pixels. An empty
  // pattern with a target above 0 would never end.
  do {
    out.insert(out.end(), pattern.begin(), pattern.end());
  } while (out.size() < pixels * 4);
  for (std::size_t i = 3; i < out.size(); i += 4) out[i] = static_cast<std::uint8_t>((i / 4) % 251);
  return out;
}

// Every colour with components in {0, 2, ..., 254, 255}: 2.1 million pixels over the whole cube.
Bytes gamut_gradient() {
  std::vector<std::uint8_t> steps;
  // The even values give 128 steps and the added 255 makes 129, so the cube holds 129 * 129 * 129
  // = 2146689 pixels.
  for (int v = 0; v < 256; v += 2) steps.push_back(static_cast<std::uint8_t>(v));
  steps.push_back(255);
  Bytes out;
  for (std::uint8_t r : steps) {
    for (std::uint8_t g : steps) {
      for (std::uint8_t b : steps) out.insert(out.end(), {r, g, b, 255});
    }
  }
  // A target of 0 asks for a single copy; the call is here for the varied alpha, which replaces
  // the constant 255.
  return tiled(out, 0);
}

// Smooth gradients, soft shapes and fine grain, as a photograph has.
Bytes photo_like(std::uint32_t w, std::uint32_t h) {
  Bytes out(std::size_t{w} * h * 4);
  std::uint32_t seed = 2463534242u;
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      // A xorshift generator: the seed must not be zero, or it would stay zero. The fixed start
      // gives the same picture on every run.
      seed ^= seed << 13, seed ^= seed >> 17, seed ^= seed << 5;
      const double fx = double(x) / w, fy = double(y) / h;
      const double wave = std::sin(fx * 17.0 + std::cos(fy * 6.0) * 3.0) * 0.5 + 0.5;
      // Grain lies between -4 and 4 and is added equally to the three colour channels.
      const int grain = int(seed % 9) - 4;
      std::uint8_t* p = &out[(std::size_t{y} * w + x) * 4];
      p[0] = std::uint8_t(std::clamp(int(255 * (0.1 + 0.8 * fx * wave)) + grain, 0, 255));
      p[1] = std::uint8_t(std::clamp(int(255 * (0.2 + 0.6 * fy) * (0.5 + 0.5 * wave)) + grain, 0, 255));
      p[2] = std::uint8_t(std::clamp(int(255 * (0.9 - 0.7 * fx * fy)) + grain, 0, 255));
      p[3] = std::uint8_t(seed >> 24);
    }
  }
  return out;
}

// Ramps from black to each primary and secondary, from each to white, and the greys.
Bytes primaries_and_greys() {
  Bytes out;
  const int corners[6][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 1, 1}, {1, 0, 1}, {1, 1, 0}};
  for (int v = 0; v < 256; ++v) {
    for (const auto& c : corners) {
      out.insert(out.end(), {std::uint8_t(c[0] * v), std::uint8_t(c[1] * v), std::uint8_t(c[2] * v), 255});
      // Channels that are on stay at 255 while the others climb. For red at v = 100 the first
      // pixel is (100, 0, 0) and this one (255, 100, 100).
      const auto up = [v](int on) { return std::uint8_t(on ? 255 : v); };
      out.insert(out.end(), {up(c[0]), up(c[1]), up(c[2]), 255});
    }
    out.insert(out.end(), {std::uint8_t(v), std::uint8_t(v), std::uint8_t(v), 255});
  }
  return out;
}

std::vector<std::uint8_t> alpha_of(const Bytes& rgba) {
  std::vector<std::uint8_t> a;
  for (std::size_t i = 3; i < rgba.size(); i += 4) a.push_back(rgba[i]);
  return a;
}

TEST(IccGrid, LargeImagesMatchLcmsDirectly) {
  const Bytes a98 = qv::test::read_bytes(A98);
  struct Case {
    const char* name;
    Bytes pixels;
  };
  const Case cases[] = {{"photo-like", photo_like(1280, 900)},
                        {"whole gamut", gamut_gradient()},
                        {"primaries and greys", tiled(primaries_and_greys(), ICC_GRID_MIN_PIXELS)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A smaller image would be converted by lcms2 directly, and the comparison would no longer
    // test the grid.
    ASSERT_GE(c.pixels.size() / 4, ICC_GRID_MIN_PIXELS);
    const Bytes ours = converted(c.pixels, a98);
    const Bytes theirs = direct(c.pixels, a98);
    EXPECT_GE(testing::psnr(ours, theirs), 45.0);
    // No colour strays: a wrongly chosen tetrahedron shows as a large error at a few pixels.
    EXPECT_LE(max_difference(ours, theirs), 3);
    // Alpha is not a colour and must pass through untouched, which the varied alpha of the inputs
    // makes visible.
    EXPECT_EQ(alpha_of(ours), alpha_of(c.pixels));
    EXPECT_LT(testing::psnr(ours, c.pixels), 40.0);  // it did convert
  }
}

TEST(IccGrid, OtherRgbProfilesOverTheWholeGamut) {
  const Bytes cube = gamut_gradient();
  // Matrix-shaper profiles wider and narrower than sRGB, an L* curve, and a table-based log one.
  for (const char* name : {"ghostscript/rommrgb.icc", "ghostscript/esrgb.icc", "ghostscript/scrgb.icc",
                           "compatibleWithAdobeRGB1998.icc", "LStar-RGB.icc", "CineonLog_M.icc", "sRGB.icc"}) {
    SCOPED_TRACE(name);
    const Bytes icc = qv::test::read_bytes(ICC_DIR / name);
    // With an empty profile direct() returns the cube unchanged, so a match would prove nothing
    // about conversion.
    ASSERT_FALSE(icc.empty());
    EXPECT_GE(testing::psnr(converted(cube, icc), direct(cube, icc)), 45.0);
  }
}

TEST(IccGrid, VectorAndPortableEvaluationAgree) {
  const Bytes a98 = qv::test::read_bytes(A98);
  cmsContext ctx = cmsCreateContext(nullptr, nullptr);
  cmsHPROFILE src = cmsOpenProfileFromMemTHR(ctx, a98.data(), static_cast<cmsUInt32Number>(a98.size()));
  ASSERT_NE(src, nullptr);
  // Samples the grid straight from the profile, which bypasses the size threshold, so the smaller
  // picture below can be used too. The profile and context must still be open here.
  const auto grid = IccGrid::sample(ctx, src, INTENT_PERCEPTUAL);
  ASSERT_TRUE(grid.has_value());
  // Odd lengths leave a partial block and a partial 8-pixel group behind; 3 spare bytes stay.
  for (Bytes pixels : {gamut_gradient(), photo_like(333, 77)}) {
    // Both pictures leave one pixel over after groups of 8: 333 * 77 = 25641 is 3205 * 8 + 1. The
    // three extra bytes are less than a pixel and must be neither converted nor overwritten.
    pixels.insert(pixels.end(), {9, 8, 7});
    Bytes fast = pixels, portable = pixels;
    grid->apply(fast);
    grid->apply_portable(portable);
    // The two paths must agree to the last bit, not within a tolerance, so results do not depend
    // on which one runs.
    EXPECT_EQ(fast, portable);
    EXPECT_TRUE(std::equal(fast.end() - 3, fast.end(), pixels.end() - 3));
  }
  cmsCloseProfile(src);
  cmsDeleteContext(ctx);
}

TEST(IccGrid, SmallImagesTakeLcmsDirectly) {
  const Bytes a98 = qv::test::read_bytes(A98);
  const Bytes small = tiled(primaries_and_greys(), 20000);
  // Exact equality, where the large images get a tolerance, shows that no grid interpolation took
  // part.
  EXPECT_EQ(converted(small, a98), direct(small, a98));
}

TEST(IccGrid, UnusableProfilesLeaveLargeImagesAlone) {
  // With 1.1 million pixels this is larger than the 1200x900 image that the last test asserts to
  // be big enough for the grid.
  const Bytes pixels = photo_like(1100, 1000);
  Bytes damaged = qv::test::read_bytes(A98);
  // 200 bytes keep the 128-byte header but lose the tag data, so the file starts like a profile
  // and fails later.
  damaged.resize(200);
  std::vector<std::pair<std::string, Bytes>> profiles = {{"truncated a98", damaged}};
  for (const char* name : {"ghostscript/default_cmyk.icc", "ghostscript/sgray.icc", "Gray.icc", "ITULab.icc",
                           "ghostscript/lab.icc", "CineLogCurve.icc"}) {
    profiles.emplace_back(name, qv::test::read_bytes(ICC_DIR / name));
  }
  for (const auto& [name, icc] : profiles) {
    SCOPED_TRACE(name);
    ASSERT_FALSE(icc.empty());
    // Exactly where lcms2 builds no direct RGBA transform either.
    ASSERT_EQ(direct(pixels, icc), pixels);
    EXPECT_EQ(converted(pixels, icc), pixels);
  }
}

TEST(IccGrid, ConcurrentCallersGetTheSameResult) {
  const Bytes a98 = qv::test::read_bytes(A98);
  const Bytes pixels = photo_like(1024, 1024);
  const Bytes expected = converted(pixels, a98);
  // All four buffers exist before the first thread starts and the vector is not resized
  // afterwards, so the captured references stay valid. Each worker writes its own buffer; the
  // profile bytes are shared and only read.
  std::vector<Bytes> results(4, pixels);
  std::vector<std::thread> workers;
  for (Bytes& r : results) workers.emplace_back([&r, &a98] { convert_icc_to_srgb(r, a98); });
  // All workers must have finished before their buffers are read below.
  for (auto& w : workers) w.join();
  for (const Bytes& r : results) EXPECT_EQ(r, expected);
}

TEST(IccGrid, LargeAdobeRgbJpegConvertsLikeImageMagick) {
  qv::test::TempDir dir;
  const fs::path jpeg = dir / "large.jpg";
  testing::must_run({"convert", "-size", "1200x900", "xc:", "-sparse-color", "bilinear",
                     "0,0 red 1199,0 yellow 0,899 blue 1199,899 lime", "-depth", "8", "-sampling-factor", "1x1",
                     "-quality", "95", jpeg.string()});
  // Attaches the profile without recoding the picture, so the same stored numbers now stand for
  // other colours.
  testing::must_run({"exiftool", "-q", "-overwrite_original", "-ICC_Profile<=" + A98.string(), jpeg.string()});
  auto img = load_image(jpeg, DecodeOptions{});
  ASSERT_TRUE(img.has_value()) << testing::describe(img);
  ASSERT_GE(img->pixels.size() / 4, ICC_GRID_MIN_PIXELS);
  // The pixels are already sRGB by now. A profile left attached would make a later reader convert
  // them a second time.
  EXPECT_FALSE(img->icc.has_value());
  const fs::path oracle = dir / "oracle.png";
  testing::must_run({"convert", jpeg.string(), "-profile", (ICC_DIR / "sRGB.icc").string(), oracle.string()});
  // This comparison takes in JPEG decoding as well as the colour step, and its bound is 40 dB
  // against the 45 used for lcms2 above.
  EXPECT_GE(testing::psnr(img->pixels, testing::magick_rgba(oracle)), 40.0);
}

}  // namespace
}  // namespace tlib::image
