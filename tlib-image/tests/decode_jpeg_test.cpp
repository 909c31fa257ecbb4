// JPEG decoding: Exif orientation against ImageMagick's -auto-orient, grey and CMYK inputs, damage.
#include <gtest/gtest.h>

#include "image_test_support.hpp"

namespace tlib::image {
namespace {

namespace fs = std::filesystem;
using testing::max_difference;
using testing::must_run;

// 48 x 32, a different colour in every corner, so each orientation looks different.
fs::path make_jpeg(const qv::test::TempDir& dir, const std::string& name, const std::vector<std::string>& extra = {}) {
  const fs::path out = dir / name;
  std::vector<std::string> argv = {"convert", "-size", "48x32", "xc:", "-sparse-color", "bilinear",
                                   "0,0 red 47,0 yellow 0,31 blue 47,31 green"};
  argv.insert(argv.end(), extra.begin(), extra.end());
  argv.insert(argv.end(), {"-sampling-factor", "1x1", "-quality", "95", out.string()});
  must_run(argv);
  return out;
}

TEST(DecodeJpeg, ExifOrientationsMatchAutoOrient) {
  qv::test::TempDir dir;
  const fs::path base = make_jpeg(dir, "base.jpg");
  for (int o = 1; o <= 8; ++o) {
    SCOPED_TRACE("orientation " + std::to_string(o));
    const fs::path file = dir / ("o" + std::to_string(o) + ".jpg");
    fs::copy_file(base, file);
    must_run({"exiftool", "-q", "-overwrite_original", "-n", "-Orientation=" + std::to_string(o), file.string()});
    auto img = load_image(file, DecodeOptions{});
    ASSERT_TRUE(img.has_value()) << testing::describe(img);
    const bool swapped = o >= 5;
    EXPECT_EQ(img->width, swapped ? 32u : 48u);
    EXPECT_EQ(img->height, swapped ? 48u : 32u);
    EXPECT_EQ(max_difference(img->pixels, testing::magick_rgba(file, {"-auto-orient"})), 0);
    EXPECT_EQ(img->pixel_format, "RGB24");
    EXPECT_EQ(img->compression, SourceCompression::Lossy);
    EXPECT_EQ(img->kind, 0);
  }
}

// PNG eXIf and WebP EXIF chunks turn the image as a JPEG's APP1 does.
TEST(DecodeJpeg, OrientationInPngAndWebp) {
  qv::test::TempDir dir;
  const fs::path png = dir / "o.png", webp = dir / "o.webp";
  must_run({"convert", "-size", "12x7", "xc:", "-sparse-color", "bilinear", "0,0 red 11,0 yellow 0,6 blue 11,6 lime",
            "-depth", "8", png.string()});
  must_run({"cwebp", "-quiet", "-lossless", "-exact", png.string(), "-o", webp.string()});
  const Bytes rotated = testing::magick_rgba(png, {"-rotate", "90"});
  for (const fs::path& file : {png, webp}) {
    SCOPED_TRACE(file.filename().string());
    must_run({"exiftool", "-q", "-overwrite_original", "-n", "-Orientation=6", file.string()});
    auto img = load_image(file, DecodeOptions{});
    ASSERT_TRUE(img.has_value()) << testing::describe(img);
    EXPECT_EQ(img->width, 7u);
    EXPECT_EQ(img->height, 12u);
    EXPECT_EQ(img->pixels, rotated);
  }
}

TEST(DecodeJpeg, GreyAndCmyk) {
  qv::test::TempDir dir;
  const fs::path grey = make_jpeg(dir, "grey.jpg", {"-colorspace", "Gray"});
  auto g = load_image(grey, DecodeOptions{});
  ASSERT_TRUE(g.has_value()) << testing::describe(g);
  EXPECT_EQ(g->pixel_format, "Gray8");
  EXPECT_LE(max_difference(g->pixels, testing::magick_rgba(grey)), 1);

  const fs::path cmyk = make_jpeg(dir, "cmyk.jpg", {"-colorspace", "CMYK"});
  auto c = load_image(cmyk, DecodeOptions{});
  ASSERT_TRUE(c.has_value()) << testing::describe(c);
  EXPECT_EQ(c->width, 48u);
  // ImageMagick's naive CMYK to RGB is the same arithmetic.
  EXPECT_LE(max_difference(c->pixels, testing::magick_rgba(cmyk, {"-colorspace", "sRGB"})), 3);
}

// Print files carry the CMYK profile they were separated with: the colours must come back
// through it, as ImageMagick's profile conversion brings them back.
TEST(DecodeJpeg, CmykWithProfileThroughThatProfile) {
  qv::test::TempDir dir;
  const std::string srgb = "/usr/share/color/icc/sRGB.icc", cmyk = "/usr/share/color/icc/ghostscript/default_cmyk.icc";
  for (const std::string name : {"p.jpg", "p.tif"}) {
    SCOPED_TRACE(name);
    const fs::path file = dir / name;
    must_run({"convert", "-size", "48x32", "xc:", "-sparse-color", "bilinear",
              "0,0 red 47,0 yellow 0,31 blue 47,31 #20c0a0", "-profile", srgb, "-profile", cmyk, "-quality", "95",
              file.string()});
    auto img = load_image(file, DecodeOptions{});
    ASSERT_TRUE(img.has_value()) << testing::describe(img);
    EXPECT_GT(testing::psnr(img->pixels, testing::magick_rgba(file, {"-profile", srgb})), 32.0);
  }
}

TEST(DecodeJpeg, DamageAndTruncation) {
  qv::test::TempDir dir;
  const Bytes good = qv::test::read_bytes(make_jpeg(dir, "g.jpg"));
  // Cut inside the header: no picture can come of it.
  Bytes header_only(good.begin(), good.begin() + 20);
  auto r = decode_bytes(header_only, DecodeOptions{});
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().tag, ImageError::Tag::Decoding);
  // Cut inside the scan: the rest is filled in, as other viewers do.
  Bytes half(good.begin(), good.begin() + good.size() * 3 / 4);
  EXPECT_TRUE(decode_bytes(half, DecodeOptions{}).has_value());
  // Random bytes after the signature.
  Bytes junk = {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x02, 0x13, 0x37};
  r = decode_bytes(junk, DecodeOptions{});
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().tag, ImageError::Tag::Decoding);
}

TEST(DecodeJpeg, SizeLimitsBeforeDecoding) {
  qv::test::TempDir dir;
  const Bytes jpeg = qv::test::read_bytes(make_jpeg(dir, "l.jpg"));
  DecodeOptions tight;
  tight.max_side = 40;
  auto r = decode_bytes(jpeg, tight);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().tag, ImageError::Tag::Limits);
  EXPECT_EQ(r.error().width, 48u);
  EXPECT_EQ(r.error().height, 32u);
  tight.max_side = 100;
  tight.max_pixels = 48 * 32 - 1;
  r = decode_bytes(jpeg, tight);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().tag, ImageError::Tag::Limits);
}

}  // namespace
}  // namespace tlib::image
