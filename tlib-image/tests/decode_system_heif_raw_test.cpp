// The system decoder: HEIC through libheif against heif-convert, one rotation for irot,
// the prior error when nothing can read the input, and damaged copies.
#include <gtest/gtest.h>
#include <libheif/heif.h>

#include "image_test_support.hpp"
#include "kinds_sweep.hpp"

namespace tlib::image {
namespace {

namespace fs = std::filesystem;
using testing::must_run;

// Tests the decoding of HEIC, AVIF and camera raw input, using heif-convert and dcraw_emu as
// references. HEIC fixtures are encoded in memory with libheif, whose output reaches a Bytes
// buffer through this callback and its user pointer; the raw fixture is a DNG put together entry
// by entry. The tests compare both sides' decoding of the same file, so compression loss does not
// count as a difference. The rest covers rotation, limits measured after rotation, and the error
// that remains when an input cannot be read.
heif_error write_to_bytes(heif_context*, const void* data, size_t size, void* user) {
  auto* out = static_cast<Bytes*>(user);
  const auto* p = static_cast<const std::uint8_t*>(data);
  out->insert(out->end(), p, p + size);
  return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
}

// 64 x 48, red on the left half and blue on the right, stored with the given orientation box.
Bytes encode_heic(heif_orientation orientation) {
  // The context, encoder, image and options are C handles owned here and released at the end; only
  // the byte buffer leaves the function.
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
      // Rows are addressed through the stride libheif returns, which may be larger than the 64 * 3
      // = 192 bytes of pixel data.
      std::uint8_t* px = p + y * stride + x * 3;
      px[0] = x < 32 ? 230 : 20, px[1] = 20, px[2] = x < 32 ? 20 : 230;
    }
  }
  heif_encoding_options* opts = heif_encoding_options_alloc();
  opts->image_orientation = orientation;
  EXPECT_EQ(heif_context_encode_image(ctx, img, enc, opts, nullptr).code, heif_error_Ok);
  Bytes out;
  heif_writer writer{1, write_to_bytes};
  // The context must still be alive here: this call produces the file and passes its bytes to the
  // callback, with the address of out as the user pointer.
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
  // The layout is reported as "?" for this route, unlike formats that name theirs.
  EXPECT_EQ(img->pixel_format, "?");
  EXPECT_EQ(img->compression, SourceCompression::Lossy);
  EXPECT_EQ(img->width, 64u);
  EXPECT_EQ(img->height, 48u);
  const Bytes ref = testing::magick_rgba(png);
  ASSERT_EQ(ref.size(), img->pixels.size());
  // The largest difference over all samples, alpha included. One bad sample is enough to fail,
  // where an average would hide it.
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
  // The reference is made from the AVIF, not from the source PNG, because the AVIF step may
  // already have changed the pixels.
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
  // The picture is stored as 64 x 48. One quarter turn gives 48 x 64; a second one would bring
  // back 64 x 48 and fail here.
  ASSERT_EQ(img->width, 48u);
  ASSERT_EQ(img->height, 64u);
  // A quarter turn clockwise puts the red left half on top.
  const std::uint8_t* top = img->pixels.data() + (8 * 48 + 24) * 4;
  // Both samples sit in the middle column, at rows 8 and 56. The colour edge lies at row 32, so
  // blurring around it does not reach them, and the loose thresholds absorb the lossy coding.
  const std::uint8_t* bottom = img->pixels.data() + (56 * 48 + 24) * 4;
  EXPECT_GT(top[0], 180);
  EXPECT_LT(top[2], 80);
  EXPECT_GT(bottom[2], 180);
  EXPECT_LT(bottom[0], 80);

  DecodeOptions small;
  // 50 lies between the two sides, so the 64 is what gets refused. The error must give the size
  // after the turn, 48 x 64.
  small.max_side = 50;
  auto limited = decode_bytes(heic, small);
  ASSERT_FALSE(limited.has_value());
  EXPECT_EQ(limited.error().tag, ImageError::Tag::Limits);
  EXPECT_EQ(limited.error().width, 48u);
  EXPECT_EQ(limited.error().height, 64u);
}

// A small linear DNG (three 16-bit samples per pixel) that libraw develops like a camera file.
Bytes make_linear_dng(std::uint16_t orientation) {
  constexpr std::uint32_t W = 32, H = 24;
  struct Entry {
    std::uint16_t tag, type;
    std::uint32_t count;
    Bytes value;
  };
  // Low byte first, to match the "II" byte order mark at the start of the file: le(42, 2) gives
  // 42, 0.
  const auto le = [](std::uint64_t v, int n) {
    Bytes b;
    for (int i = 0; i < n; ++i) b.push_back(std::uint8_t(v >> (8 * i)));
    return b;
  };
  const auto cat = [](std::initializer_list<Bytes> parts) {
    Bytes b;
    for (const auto& p : parts) b.insert(b.end(), p.begin(), p.end());
    return b;
  };
  Bytes pixels;
  for (std::uint32_t y = 0; y < H; ++y) {
    for (std::uint32_t x = 0; x < W; ++x) {
      // Red grows with x from 4000 to 50500 and blue falls with y from 60000 to 14000, all within
      // 16 bits. The two directions differ, so a wrong flip changes the pixels.
      const Bytes px = cat({le(4000 + x * 1500, 2), le(20000, 2), le(60000 - y * 2000, 2)});
      pixels.insert(pixels.end(), px.begin(), px.end());
    }
  }
  Bytes matrix;
  // A 3 x 3 identity matrix as fractions of two 4-byte numbers. Indexes 0, 4 and 8 are the
  // diagonal and hold 10000/10000; the others hold 0/10000.
  for (int i = 0; i < 9; ++i) matrix = cat({matrix, le(i % 4 == 0 ? 10000 : 0, 4), le(10000, 4)});
  // TIFF wants directory entries in ascending tag order. Entry 273, the position of the pixel
  // data, stays 0 until the layout is known.
  std::vector<Entry> entries = {
      {254, 4, 1, le(0, 4)},          {256, 4, 1, le(W, 4)},          {257, 4, 1, le(H, 4)},
      {258, 3, 3, cat({le(16, 2), le(16, 2), le(16, 2)})},           {259, 3, 1, le(1, 2)},
      {262, 3, 1, le(34892, 2)},      {271, 2, 5, {'T', 'e', 's', 't', 0}}, {272, 2, 5, {'C', 'a', 'm', '1', 0}},
      {273, 4, 1, le(0, 4)},          {274, 3, 1, le(orientation, 2)}, {277, 3, 1, le(3, 2)},
      {278, 4, 1, le(H, 4)},          {279, 4, 1, le(pixels.size(), 4)}, {284, 3, 1, le(1, 2)},
      {50706, 1, 4, {1, 4, 0, 0}},    {50708, 2, 5, {'T', 'e', 's', 't', 0}}, {50721, 10, 9, matrix},
      {50778, 3, 1, le(21, 2)},
  };
  // Out-of-line values start after the 8-byte header, the 2-byte entry count, 12 bytes per entry
  // and the 4-byte link to a next directory: 8 + 2 + 12 * 18 + 4 = 230.
  const std::uint32_t data_at = 8 + 2 + 12 * std::uint32_t(entries.size()) + 4;
  Bytes blob, ifd = le(entries.size(), 2);
  std::vector<std::uint32_t> offsets;
  for (const auto& e : entries) {
    // An offset is recorded for every entry, even if its value fits inline, so that offsets and
    // entries share an index.
    offsets.push_back(data_at + std::uint32_t(blob.size()));
    if (e.value.size() > 4) {
      blob.insert(blob.end(), e.value.begin(), e.value.end());
      // TIFF offsets must be even. The 5-byte "Test" string with its terminator is padded to 6 so
      // that the next value starts on an even position.
      if (blob.size() % 2) blob.push_back(0);
    }
  }
  const std::uint32_t pixels_at = data_at + std::uint32_t(blob.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // This needs a second pass, because the pixel position follows from the complete size of the
    // out-of-line values.
    Bytes v = entries[i].tag == 273 ? le(pixels_at, 4) : entries[i].value;
    // The value field of an entry has four bytes. Shorter values are stored in it and zero-filled,
    // longer ones such as the 72-byte matrix are replaced by their offset.
    if (v.size() > 4) v = le(offsets[i], 4);
    v.resize(4, 0);
    ifd = cat({ifd, le(entries[i].tag, 2), le(entries[i].type, 2), le(entries[i].count, 4), v});
  }
  return cat({{'I', 'I', 42, 0}, le(8, 4), ifd, le(0, 4), blob, pixels});
}

TEST(DecodeSystem, RawMatchesDcrawEmuWithTheFlipApplied) {
  qv::test::TempDir dir;
  DecodeOptions raw;
  raw.format_hint = std::uint8_t(ImageKind::Raw);
  // Orientation 1 leaves the 32 x 24 picture as it is; 6 asks for a quarter turn and must come out
  // as 24 x 32.
  for (const std::uint16_t orientation : {std::uint16_t{1}, std::uint16_t{6}}) {
    SCOPED_TRACE(orientation);
    const Bytes dng = make_linear_dng(orientation);
    const fs::path file = dir / "t.dng";
    qv::test::write_bytes(file, dng);
    // The tool writes its result next to the input as t.dng.ppm, which the second round
    // overwrites.
    must_run({"dcraw_emu", "-w", file.string()});
    auto img = decode_bytes(dng, raw);
    ASSERT_TRUE(img.has_value()) << testing::describe(img);
    EXPECT_EQ(img->kind, std::uint8_t(ImageKind::Raw));
    EXPECT_EQ(img->width, orientation == 6 ? 24u : 32u);
    EXPECT_EQ(img->height, orientation == 6 ? 32u : 24u);
    const Bytes ref = testing::magick_rgba(file.string() + ".ppm");
    ASSERT_EQ(ref.size(), img->pixels.size());
    int worst = 0;
    for (std::size_t i = 0; i < ref.size(); ++i) worst = std::max(worst, std::abs(int(ref[i]) - int(img->pixels[i])));
    EXPECT_LE(worst, 2);
    if (orientation == 1) testing::sweep_damaged(dng, raw.format_hint, false, "dng");  // libraw develops short data
  }
}

TEST(DecodeSystem, PriorErrorStandsWhenNothingReads) {
  // A file type box of exactly 24 bytes and nothing after it: the brand identifies HEIC, but there
  // is no image to read. The message is then just the name of the kind.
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
  // The directory at offset 8 claims 0xFFFF entries and the data ends right after that count.
  r = decode_bytes(tiff, DecodeOptions{});
  ASSERT_FALSE(r.has_value());
  EXPECT_NE(r.error().message, "TIFF");
}

}  // namespace
}  // namespace tlib::image
