// The decoding dispatch: kinds without a decoder, hints, limits, animation flags, I/O errors.
#include <gtest/gtest.h>

#include "image_test_support.hpp"
#include "png_fixtures.hpp"

namespace tlib::image {
namespace {

Bytes text(std::string_view s) { return Bytes(s.begin(), s.end()); }

// Builds only the front of an ISO file. The size 0x14 is 20 bytes: the 8-byte box header, the
// brand, a minor version and one compatible brand, the last two left zero by the resize. The brand
// must have four characters for this to add up, and no image data follows.
Bytes iso_file(std::string_view brand) {
  Bytes b = {0, 0, 0, 0x14, 'f', 't', 'y', 'p'};
  b.insert(b.end(), brand.begin(), brand.end());
  b.resize(64, 0);
  return b;
}

// The message is compared whole, so a change to the wording of these errors must be made here too.
struct UnsupportedCase {
  const char* name;
  Bytes bytes;
  std::uint8_t hint;
  std::string message;
};

// Inputs no decoder of this layer reads: the system decoder's prior error is what comes back.
TEST(DecodeDispatch, KindsWithoutADecoderAreUnsupported) {
  // The first four rows are told apart by their bytes alone; the last one names its kind through
  // the hint.
  const std::vector<UnsupportedCase> cases = {
      {"plain text", text("just some words\n"), 0xFF, "알 수 없는 형식"},
      {"farbfeld", text("farbfeld\0\0\0\1\0\0\0\1xxxxxxxx"), 0xFF, "알 수 없는 형식"},
      {"heic", iso_file("heic"), 0xFF, "HEIC"},
      {"avif", iso_file("avif"), 0xFF, "AVIF"},
      {"raw by hint", text("II*\0 camera"), static_cast<std::uint8_t>(ImageKind::Raw), "RAW"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DecodeOptions opts;
    opts.format_hint = c.hint;
    auto r = decode_bytes(c.bytes, opts);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().tag, ImageError::Tag::Unsupported);
    EXPECT_EQ(r.error().message, c.message);
  }
  DecodeOptions bad_hint;
  bad_hint.format_hint = 40;
  // Only the refusal is checked here, not its tag or message.
  EXPECT_FALSE(decode_bytes(text("x"), bad_hint).has_value());
}

TEST(DecodeDispatch, LimitsAreCheckedOnTheHeaderSize) {
  Bytes wide = testing::png_signature();
  testing::png_chunk(wide, "IHDR", testing::ihdr(40000, 10, 8, 0));
  // A row is 40001 bytes: the filter byte and 40000 grey samples.
  testing::png_chunk(wide, "IDAT", testing::deflate_zero_rows(10, 40001));
  testing::png_chunk(wide, "IEND", {});
  auto r = decode_bytes(wide, DecodeOptions{});
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().tag, ImageError::Tag::Limits);
  // The error must carry the size the header declares, so a caller can tell the user what was
  // refused.
  EXPECT_EQ(r.error().width, 40000u);
  EXPECT_EQ(r.error().height, 10u);
  // Within the side limit but over the pixel budget.
  DecodeOptions small_budget;
  // The picture has 400000 pixels, so a budget of 399999 refuses it and 400000, set below, lets it
  // through: the limit itself is allowed. The side limit is raised to 50000 so that only the
  // budget can decide.
  small_budget.max_pixels = 40000 * 10 - 1;
  small_budget.max_side = 50000;
  r = decode_bytes(wide, small_budget);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().tag, ImageError::Tag::Limits);
  small_budget.max_pixels = 40000 * 10;
  EXPECT_TRUE(decode_bytes(wide, small_budget).has_value());
}

TEST(DecodeDispatch, OnePixelPng) {
  Bytes png = testing::png_signature();
  testing::png_chunk(png, "IHDR", testing::ihdr(1, 1, 8, 0));
  testing::png_chunk(png, "IDAT", testing::flat_grey_idat(1, 1, 77));
  testing::png_chunk(png, "IEND", {});
  auto img = decode_bytes(png, DecodeOptions{});
  ASSERT_TRUE(img.has_value()) << testing::describe(img);
  EXPECT_EQ(img->pixel_format, "Gray8");
  // One grey sample becomes three equal colour bytes and an opaque alpha, although pixel_format
  // still names the source's layout.
  EXPECT_EQ(img->pixels, (Bytes{77, 77, 77, 255}));
  EXPECT_FALSE(img->animated);
  EXPECT_FALSE(img->from_vector);
  EXPECT_FALSE(img->dpi.has_value());
  EXPECT_EQ(img->compression, SourceCompression::Lossless);
  EXPECT_EQ(img->kind, 1);
}

// Declaring two frames is not enough: the flag must stay false when the second frame cannot be
// decoded, and that damage must not cost the caller the first picture.
TEST(DecodeDispatch, AnimatedPngNeedsASecondDecodedFrame) {
  struct Case {
    const char* name;
    Bytes png;
    bool animated;
  };
  const std::vector<Case> cases = {
      {"one frame", testing::apng(5, 4, {10}), false},
      {"two frames", testing::apng(5, 4, {10, 200}), true},
      {"second frame damaged", testing::apng(5, 4, {10, 200}, true), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto img = decode_bytes(c.png, DecodeOptions{});
    ASSERT_TRUE(img.has_value()) << testing::describe(img);
    EXPECT_EQ(img->animated, c.animated);
    EXPECT_EQ(img->pixels[0], 10);  // always the default image
  }
}

TEST(DecodeDispatch, UnreadableFilesAreIoErrors) {
  qv::test::TempDir dir;
  auto missing = load_image(dir / "nope.png", DecodeOptions{});
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().tag, ImageError::Tag::Io);
  // The expected text comes from the system's own ENOENT message, so the test does not depend on
  // how the platform words it; other text may surround it.
  EXPECT_NE(missing.error().message.find(std::error_code(ENOENT, std::system_category()).message()), std::string::npos)
      << missing.error().message;
  // A folder exists but cannot be read as a file, and must be reported as an I/O error, not as an
  // unknown format.
  auto folder = load_image(dir.path(), DecodeOptions{});
  ASSERT_FALSE(folder.has_value());
  EXPECT_EQ(folder.error().tag, ImageError::Tag::Io);
}

TEST(DecodeDispatch, TiffOverTheLimitIsNotRetried) {
  qv::test::TempDir dir;
  testing::must_run({"convert", "-size", "30x20", "xc:red", (dir / "t.tif").string()});
  DecodeOptions opts;
  // Only the width, 30, is over this limit; the height of 20 is within it. The result must still
  // be Limits with the picture's real width, not an error from some later attempt to decode it.
  opts.max_side = 25;
  auto r = load_image(dir / "t.tif", opts);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().tag, ImageError::Tag::Limits);
  EXPECT_EQ(r.error().width, 30u);
}

}  // namespace
}  // namespace tlib::image
