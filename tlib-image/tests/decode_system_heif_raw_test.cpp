// The system decoder: HEIC through libheif against heif-convert, one rotation for irot,
// the prior error when nothing can read the input, and damaged copies.
#include <gtest/gtest.h>
#include <libheif/heif.h>

#include "image_test_support.hpp"
#include "kinds_sweep.hpp"

// The HEVC encoder used to make fixtures keeps one allocation for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libx265.so\n"; }

namespace tlib::image {
namespace {

namespace fs = std::filesystem;
using testing::must_run;

heif_error write_to_bytes(heif_context*, const void* data, size_t size, void* user) {
  auto* out = static_cast<Bytes*>(user);
  const auto* p = static_cast<const std::uint8_t*>(data);
  out->insert(out->end(), p, p + size);
  return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
}

// 64 x 48, red on the left half and blue on the right, stored with the given orientation box.
Bytes encode_heic(heif_orientation orientation) {
  heif_context* ctx = heif_context_alloc();
  heif_encoder* enc = nullptr;
  EXPECT_EQ(heif_context_get_encoder_for_format(ctx, heif_compression_HEVC, &enc).code, heif_error_Ok);
  heif_encoder_set_lossy_quality(enc, 90);
  heif_image* img = nullptr;
  heif_image_create(64, 48, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &img);
  heif_image_add_plane(img, heif_channel_interleaved, 64, 48, 8);
  int stride = 0;
  std::uint8_t* p = heif_image_get_plane(img, heif_channel_interleaved, &stride);
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 64; ++x) {
      std::uint8_t* px = p + y * stride + x * 3;
      px[0] = x < 32 ? 230 : 20, px[1] = 20, px[2] = x < 32 ? 20 : 230;
    }
  }
  heif_encoding_options* opts = heif_encoding_options_alloc();
  opts->image_orientation = orientation;
  EXPECT_EQ(heif_context_encode_image(ctx, img, enc, opts, nullptr).code, heif_error_Ok);
  Bytes out;
  heif_writer writer{1, write_to_bytes};
  heif_context_write(ctx, &writer, &out);
  heif_encoding_options_free(opts);
  heif_image_release(img);
  heif_encoder_release(enc);
  heif_context_free(ctx);
  return out;
}

TEST(DecodeSystem, HeicMatchesHeifConvert) {
  qv::test::TempDir dir;
  const Bytes heic = encode_heic(heif_orientation_normal);
  const fs::path file = dir / "t.heic", png = dir / "t.png";
  qv::test::write_bytes(file, heic);
  must_run({"heif-convert", file.string(), png.string()});
  auto img = decode_bytes(heic, DecodeOptions{});
  ASSERT_TRUE(img.has_value()) << testing::describe(img);
  EXPECT_EQ(img->kind, std::uint8_t(ImageKind::Heic));
  EXPECT_EQ(img->pixel_format, "?");
  EXPECT_EQ(img->compression, SourceCompression::Lossy);
  EXPECT_EQ(img->width, 64u);
  EXPECT_EQ(img->height, 48u);
  const Bytes ref = testing::magick_rgba(png);
  ASSERT_EQ(ref.size(), img->pixels.size());
  int worst = 0;
  for (std::size_t i = 0; i < ref.size(); ++i) worst = std::max(worst, std::abs(int(ref[i]) - int(img->pixels[i])));
  EXPECT_LE(worst, 2);
  testing::sweep_damaged(heic, 0xFF, true, "heic");
}

TEST(DecodeSystem, AvifMatchesHeifConvert) {
  qv::test::TempDir dir;
  const fs::path src = dir / "s.png", avif = dir / "s.avif", png = dir / "back.png";
  must_run({"convert", "-size", "40x24", "xc:", "-sparse-color", "bilinear", "0,0 red 39,0 yellow 0,23 blue 39,23 lime",
            src.string()});
  must_run({"convert", src.string(), avif.string()});
  must_run({"heif-convert", avif.string(), png.string()});
  const Bytes bytes = qv::test::read_bytes(avif);
  auto img = decode_bytes(bytes, DecodeOptions{});
  ASSERT_TRUE(img.has_value()) << testing::describe(img);
  EXPECT_EQ(img->kind, std::uint8_t(ImageKind::Avif));
  EXPECT_EQ(img->width, 40u);
  EXPECT_EQ(img->height, 24u);
  const Bytes ref = testing::magick_rgba(png);
  ASSERT_EQ(ref.size(), img->pixels.size());
  int worst = 0;
  for (std::size_t i = 0; i < ref.size(); ++i) worst = std::max(worst, std::abs(int(ref[i]) - int(img->pixels[i])));
  EXPECT_LE(worst, 2);
  testing::sweep_damaged(bytes, 0xFF, true, "avif");
}

TEST(DecodeSystem, IrotIsAppliedOnce) {
  const Bytes heic = encode_heic(heif_orientation_rotate_90_cw);
  auto img = decode_bytes(heic, DecodeOptions{});
  ASSERT_TRUE(img.has_value()) << testing::describe(img);
  ASSERT_EQ(img->width, 48u);
  ASSERT_EQ(img->height, 64u);
  // A quarter turn clockwise puts the red left half on top.
  const std::uint8_t* top = img->pixels.data() + (8 * 48 + 24) * 4;
  const std::uint8_t* bottom = img->pixels.data() + (56 * 48 + 24) * 4;
  EXPECT_GT(top[0], 180);
  EXPECT_LT(top[2], 80);
  EXPECT_GT(bottom[2], 180);
  EXPECT_LT(bottom[0], 80);

  DecodeOptions small;
  small.max_side = 50;
  auto limited = decode_bytes(heic, small);
  ASSERT_FALSE(limited.has_value());
  EXPECT_EQ(limited.error().tag, ImageError::Tag::Limits);
  EXPECT_EQ(limited.error().width, 48u);
  EXPECT_EQ(limited.error().height, 64u);
}

TEST(DecodeSystem, PriorErrorStandsWhenNothingReads) {
  Bytes heic = {0, 0, 0, 24, 'f', 't', 'y', 'p', 'h', 'e', 'i', 'c', 0, 0, 0, 0, 'm', 'i', 'f', '1', 'h', 'e', 'i', 'c'};
  auto r = decode_bytes(heic, DecodeOptions{});
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().tag, ImageError::Tag::Unsupported);
  EXPECT_EQ(r.error().message, "HEIC");
  DecodeOptions raw;
  raw.format_hint = std::uint8_t(ImageKind::Raw);
  const std::string tiffish = "II*\0 not a camera file at all";
  r = decode_bytes(Bytes(tiffish.begin(), tiffish.end()), raw);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message, "RAW");
  const std::string words = "just some words\n";
  r = decode_bytes(Bytes(words.begin(), words.end()), DecodeOptions{});
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message, "알 수 없는 형식");
  // A corrupt TIFF keeps its own decoder's error: there is no second TIFF decoder.
  const Bytes tiff = {'I', 'I', 42, 0, 8, 0, 0, 0, 0xFF, 0xFF};
  r = decode_bytes(tiff, DecodeOptions{});
  ASSERT_FALSE(r.has_value());
  EXPECT_NE(r.error().message, "TIFF");
}

}  // namespace
}  // namespace tlib::image
