// Colour profiles on decode: converted to sRGB like ImageMagick does, kept when asked, CMYK/GRAY rules.
#include <gtest/gtest.h>

#include "decode_internal.hpp"
#include "icc_grid.hpp"
#include "image_test_support.hpp"
#include "tlib_image/parallel.hpp"

namespace tlib::image {
namespace {

namespace fs = std::filesystem;
using testing::must_run;

// The profiles are read from these fixed system paths, so the tests need the Ghostscript and sRGB
// profile files installed there.
const fs::path A98 = "/usr/share/color/icc/ghostscript/a98.icc";
const fs::path SRGB = "/usr/share/color/icc/sRGB.icc";
const fs::path CMYK = "/usr/share/color/icc/ghostscript/default_cmyk.icc";
const fs::path GREY = "/usr/share/color/icc/ghostscript/sgray.icc";

// Makes two files with the same encoded pixels, of which only `tagged` carries the profile. Any
// difference between their decodes therefore comes from how the profile is handled.
struct Fixture {
  qv::test::TempDir dir;
  fs::path plain, tagged;
  explicit Fixture(const fs::path& profile, const std::string& ext = ".jpg") {
    plain = dir / ("plain" + ext);
    // WebP goes through a PNG and lossless cwebp, so the encoder adds no error of its own.
    if (ext == ".webp") {
      const fs::path png = dir / "src.png";
      must_run({"convert", "-size", "64x48", "xc:", "-sparse-color", "bilinear",
                "0,0 red 63,0 yellow 0,47 blue 63,47 lime", png.string()});
      must_run({"cwebp", "-quiet", "-lossless", png.string(), "-o", plain.string()});
    } else {
      // 1x1 sampling keeps the chroma at full size. The four colours sit on the corner pixels, 63
      // and 47 being the last column and row of 64x48.
      must_run({"convert", "-size", "64x48", "xc:", "-sparse-color", "bilinear",
                "0,0 red 63,0 yellow 0,47 blue 63,47 lime", "-depth", "8", "-sampling-factor", "1x1", "-quality",
                "95", plain.string()});
    }
    tagged = dir / ("tagged" + ext);
    // Copying the finished file, not encoding twice, is what lets the tests below compare pixels
    // for exact equality.
    fs::copy_file(plain, tagged);
    // Attaches the profile without touching the pixels.
    must_run({"exiftool", "-q", "-overwrite_original", "-ICC_Profile<=" + profile.string(), tagged.string()});
  }
};

TEST(IccProfiles, AdobeRgbConvertsLikeImageMagick) {
  Fixture f(A98);
  auto img = load_image(f.tagged, DecodeOptions{});
  ASSERT_TRUE(img.has_value()) << testing::describe(img);
  // Once the pixels are sRGB the old profile would describe them wrongly, so the default decode
  // must not hand it on.
  EXPECT_FALSE(img->icc.has_value());
  const fs::path oracle = f.dir / "oracle.png";
  // The file already embeds a profile, so ImageMagick takes that as the source and converts to the
  // one named here.
  must_run({"convert", f.tagged.string(), "-profile", SRGB.string(), oracle.string()});
  const Bytes expected = testing::magick_rgba(oracle);
  // With a peak of 255, 40 dB is a root mean square error of about 2.55 levels, which leaves room
  // for rounding between two colour engines.
  EXPECT_GE(testing::psnr(img->pixels, expected), 40.0);
  // And the conversion really moved the pixels.
  auto plain = load_image(f.plain, DecodeOptions{});
  ASSERT_TRUE(plain.has_value());
  EXPECT_LT(testing::psnr(img->pixels, plain->pixels), 40.0);
}

TEST(IccProfiles, KeptWhenAsked) {
  Fixture f(A98);
  DecodeOptions keep;
  keep.keep_icc = true;
  auto img = load_image(f.tagged, keep);
  auto plain = load_image(f.plain, keep);
  ASSERT_TRUE(img.has_value() && plain.has_value());
  ASSERT_TRUE(img->icc.has_value());
  // The profile must come back byte for byte, and the pixels must stay unconverted, or the two
  // would no longer belong together.
  EXPECT_EQ(*img->icc, qv::test::read_bytes(A98));
  EXPECT_EQ(img->pixels, plain->pixels);
  EXPECT_FALSE(plain->icc.has_value());
}

TEST(IccProfiles, EveryFormatCarriesItsProfile) {
  for (const std::string ext : {".png", ".tif", ".webp"}) {
    SCOPED_TRACE(ext);
    Fixture f(A98, ext);
    DecodeOptions keep;
    keep.keep_icc = true;
    auto kept = load_image(f.tagged, keep);
    auto plain = load_image(f.plain, keep);
    ASSERT_TRUE(kept.has_value() && plain.has_value()) << testing::describe(kept);
    ASSERT_TRUE(kept->icc.has_value());
    EXPECT_EQ(*kept->icc, qv::test::read_bytes(A98));
    EXPECT_EQ(kept->pixels, plain->pixels);
    // The same file decoded with default options: the profile goes and the pixels move, so the
    // equality above was not for want of a working profile.
    auto converted = load_image(f.tagged, DecodeOptions{});
    ASSERT_TRUE(converted.has_value());
    EXPECT_FALSE(converted->icc.has_value());
    EXPECT_LT(testing::psnr(converted->pixels, plain->pixels), 40.0);
  }
}

TEST(IccProfiles, CmykAndGreyProfilesOnRgbPixels) {
  struct Case {
    fs::path profile;
    bool keep;
    // `keep` is what the caller asks for, `kept` whether a profile is expected in the result. A
    // CMYK profile cannot describe RGBA pixels and is dropped even on request, while a grey one is
    // kept.
    bool kept;
  };
  for (const Case& c : {Case{CMYK, true, false}, Case{CMYK, false, false}, Case{GREY, false, false},
                        Case{GREY, true, true}}) {
    SCOPED_TRACE(c.profile.filename().string() + (c.keep ? " keep" : " convert"));
    Fixture f(c.profile);
    DecodeOptions opts;
    opts.keep_icc = c.keep;
    auto img = load_image(f.tagged, opts);
    auto plain = load_image(f.plain, opts);
    ASSERT_TRUE(img.has_value() && plain.has_value());
    EXPECT_EQ(img->icc.has_value(), c.kept);
    // lcms2 builds no RGBA transform from these, so the pixels stay as decoded.
    EXPECT_EQ(img->pixels, plain->pixels);
  }
}

TEST(IccProfiles, ShortOrDamagedProfiles) {
  // Two RGBA pixels, with their alpha values at indexes 3 and 7.
  Bytes pixels = {10, 20, 30, 255, 200, 100, 50, 128};
  const Bytes before = pixels;
  // An ICC header holds its colour space signature in bytes 16 to 19, so 19 bytes end one short of
  // it.
  Bytes short_rgb(19, 0);
  EXPECT_FALSE(icc_is_rgb_or_gray(short_rgb));
  Bytes damaged = qv::test::read_bytes(A98);
  // The ICC header alone takes 128 bytes, so 60 bytes still include the colour space but cannot be
  // opened as a profile.
  damaged.resize(60);
  convert_icc_to_srgb(pixels, damaged);
  EXPECT_EQ(pixels, before);
  // A profile that is neither kept nor usable is still dropped.
  auto kept = apply_icc_profile(pixels, short_rgb, true);
  EXPECT_FALSE(kept.has_value());
  EXPECT_EQ(pixels, before);
  // Alpha rides through a real conversion untouched.
  convert_icc_to_srgb(pixels, qv::test::read_bytes(A98));
  EXPECT_EQ(pixels[3], 255);
  EXPECT_EQ(pixels[7], 128);
  EXPECT_NE(pixels, before);
}

// Row bands on several threads convert exactly as one thread does, on both the sampled grid
// (large images) and lcms2's own transform (small ones).
TEST(IccProfiles, BandsOnThreadsMatchOneThread) {
  const Bytes a98 = qv::test::read_bytes(A98);
  for (std::size_t pixels : {std::size_t{70000}, ICC_GRID_MIN_PIXELS + 12345}) {
    Bytes source(pixels * 4);
    // A fixed scramble, so each run starts from the same varied bytes: i = 1 gives 324027 after
    // the shift, stored as its low byte 187.
    for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<std::uint8_t>(i * 2654435761u >> 13);
    std::optional<Bytes> first;
    for (unsigned threads : {1u, 5u}) {
      set_thread_cap(threads);
      // The conversion works in place, so each thread count needs its own copy of the source.
      Bytes px = source;
      convert_icc_to_srgb(px, a98);
      EXPECT_NE(px, source);
      // The one-thread pass comes first and becomes the reference for the pass with five.
      if (first) EXPECT_EQ(px, *first) << pixels << " pixels";
      else first = std::move(px);
    }
  }
  // The cap outlives this test, so it is reset here for tests that run later in the same process.
  set_thread_cap(0);
}

}  // namespace
}  // namespace tlib::image
