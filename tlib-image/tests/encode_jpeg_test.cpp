/*
 * Encodes generated buffers with the JPEG writer and judges the bytes in two ways: by walking the
 * marker segments directly, and by running tools such as exiftool, identify and djpeg on a saved
 * file. jpeg_of gathers the output in a memory sink and returns errors as values, so the tests of
 * refusals call it directly. encode_ok wraps it for the tests that expect success. The profile
 * tests look at the segments through icc_markers, which filters the list that header_markers
 * builds, and also extract the profile to compare it whole.
 */
#include <gtest/gtest.h>

#include "encode_writers_support.hpp"

namespace tlib::image::test {
namespace {

using qv::test::TempDir;

// The body leaves out the two marker bytes and the two length bytes.
struct Marker {
  std::uint8_t code;
  Bytes body;
};

// The marker segments before the first scan.
std::vector<Marker> header_markers(const Bytes& jpeg) {
  std::vector<Marker> out;
  // The first two bytes are the start-of-image marker, which has no length field, so the walk
  // begins behind it.
  std::size_t i = 2;
  while (i + 4 <= jpeg.size() && jpeg[i] == 0xFF) {
    const std::uint8_t code = jpeg[i + 1];
    // The length is big-endian and counts its own two bytes but not the marker. A length of 16
    // means a body of 14 bytes from i + 4, with the next marker at i + 18.
    const std::size_t len = std::size_t(jpeg[i + 2]) << 8 | jpeg[i + 3];
    if (i + 2 + len > jpeg.size()) break;
    out.push_back({code, Bytes(jpeg.begin() + i + 4, jpeg.begin() + i + 2 + len)});
    // The start-of-scan segment is kept as the last entry. Entropy-coded data follows it, which
    // cannot be walked by segment lengths.
    if (code == 0xDA) break;
    i += 2 + len;
  }
  return out;
}

std::vector<Bytes> icc_markers(const Bytes& jpeg) {
  std::vector<Bytes> out;
  for (auto& m : header_markers(jpeg)) {
    // The 12 compared bytes are the 11 letters and the terminating zero of the literal. The
    // sequence number and the marker count follow, which makes the 14 bytes that a body needs at
    // least.
    if (m.code == 0xE2 && m.body.size() >= 14 && std::equal(m.body.begin(), m.body.begin() + 12, "ICC_PROFILE")) {
      out.push_back(m.body);
    }
  }
  return out;
}

ImageResult<Bytes> jpeg_of(const RgbaBuffer& b, std::uint8_t q, std::optional<ByteView> icc, std::optional<Dpi> dpi) {
  BytesSink sink;
  // On failure the error is passed on and whatever had already reached the sink is dropped.
  if (auto r = encode_jpeg(b, q, icc, dpi, sink); !r) return std::unexpected(r.error());
  return std::move(sink.bytes);
}

Bytes encode_ok(const RgbaBuffer& b, std::uint8_t q, std::optional<ByteView> icc = {}, std::optional<Dpi> dpi = {}) {
  auto r = jpeg_of(b, q, icc, dpi);
  EXPECT_TRUE(r.has_value()) << describe(r);
  return r ? *r : Bytes{};
}

TEST(EncodeJpeg, DensityIsRoundedAndClampedInDpi) {
  TempDir dir;
  // The horizontal 299.5 rounds up to 300. The vertical 0.2 would round to 0 and is raised to 1
  // instead.
  const auto file = save(dir, "d.jpg", encode_ok(colour_ramp(16, 16), 85, {}, Dpi{299.5, 0.2}));
  EXPECT_EQ(must_run({"exiftool", "-s3", "-JFIF:XResolution", "-JFIF:YResolution", "-JFIF:ResolutionUnit",
                  file.string()}),
            "300\n1\ninches\n");
}

TEST(EncodeJpeg, IsProgressiveWithOptimisedTables) {
  TempDir dir;
  const auto file = save(dir, "p.jpg", encode_ok(colour_ramp(64, 48), 85));
  EXPECT_EQ(must_run({"exiftool", "-s3", "-EncodingProcess", file.string()}), "Progressive DCT, Huffman coding\n");
  // ImageMagick reports the interlace type "JPEG" for a progressive file, which confirms the
  // exiftool reading with a second tool.
  EXPECT_EQ(must_run({"identify", "-format", "%w %h %[interlace]", file.string()}), "64 48 JPEG");
}

// Components and profile by pixels and profile class.
TEST(EncodeJpeg, ComponentsAndProfileFollowPixelsAndProfileClass) {
  const Bytes grey_icc = system_profile("Gray.icc");
  const Bytes rgb_icc = system_profile("sRGB.icc");
  ASSERT_FALSE(grey_icc.empty());
  ASSERT_FALSE(rgb_icc.empty());
  struct Case {
    const char* name;
    RgbaBuffer buffer;
    const Bytes* icc;
    const char* channels;
    // The profile is written only if its class fits the components. An RGB profile makes even grey
    // pixels go out as three components so that it can stay, while a GRAY profile on coloured
    // pixels is dropped.
    bool profile_written;
  } cases[] = {
      {"grey, no profile", grey_ramp(20, 10), nullptr, "gray", false},
      {"grey with alpha", grey_ramp(20, 10, 40), nullptr, "gray", false},
      {"colour, no profile", colour_ramp(20, 10), nullptr, "srgb", false},
      {"grey, grey profile", grey_ramp(20, 10), &grey_icc, "gray", true},
      {"colour, grey profile", colour_ramp(20, 10), &grey_icc, "srgb", false},
      {"grey, RGB profile", grey_ramp(20, 10), &rgb_icc, "srgb", true},
  };
  TempDir dir;
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<ByteView> icc;
    if (c.icc) icc = ByteView(*c.icc);
    const Bytes jpeg = encode_ok(c.buffer, 90, icc);
    const auto file = save(dir, "c.jpg", jpeg);
    EXPECT_EQ(must_run({"identify", "-format", "%[channels]", file.string()}), c.channels);
    // Each of the two system profiles fits in a single marker, so the count is either one or zero.
    EXPECT_EQ(icc_markers(jpeg).size(), c.profile_written ? 1u : 0u);
    if (c.profile_written) {
      const std::string got = must_run({"exiftool", "-icc_profile", "-b", file.string()});
      EXPECT_EQ(Bytes(got.begin(), got.end()), *c.icc);
    }
  }
}

TEST(EncodeJpeg, GreyLevelsAreTheRedSamples) {
  // Alpha must play no part: transparent and opaque pixels of one level decode alike.
  const auto buffer = make_buffer(16, 16, [](std::uint32_t x, std::uint32_t) {
    return Rgba{std::uint8_t(x < 8 ? 60 : 200), std::uint8_t(x < 8 ? 60 : 200), std::uint8_t(x < 8 ? 60 : 200),
                std::uint8_t(x % 2 ? 0 : 255)};
  });
  TempDir dir;
  const auto file = save(dir, "g.jpg", encode_ok(buffer, 100));
  const std::string grey = must_run({"convert", file.string(), "-depth", "8", "gray:-"});
  // The raw grey output has one byte per pixel and no header, so 16 * 16 gives 256. The loop
  // relies on this when it takes i % 16 as the column.
  ASSERT_EQ(grey.size(), 256u);
  for (std::size_t i = 0; i < grey.size(); ++i) {
    const int want = (i % 16) < 8 ? 60 : 200;
    EXPECT_NEAR(std::uint8_t(grey[i]), want, 3) << i;
  }
}

TEST(EncodeJpeg, LargeProfileIsSplitIntoNumberedMarkers) {
  struct Case {
    std::size_t size;
    // A segment length is at most 65535. Less 2 length bytes and 14 bytes of prefix, that leaves
    // 65519 for the profile, so 200000 bytes split into three full chunks and 200000 - 3 * 65519 =
    // 3443.
    std::vector<std::size_t> chunk_sizes;
  } cases[] = {
      {200000, {65519, 65519, 65519, 3443}},
      {65519, {65519}},
      {65520, {65519, 1}},
  };
  TempDir dir;
  for (auto& c : cases) {
    SCOPED_TRACE(c.size);
    const Bytes icc = fake_icc(c.size, "RGB ");
    const Bytes jpeg = encode_ok(colour_ramp(32, 32), 85, ByteView(icc));
    const auto markers = icc_markers(jpeg);
    ASSERT_EQ(markers.size(), c.chunk_sizes.size());
    for (std::size_t i = 0; i < markers.size(); ++i) {
      // Sequence numbers start at 1, and each marker repeats the total, which a reader needs to
      // join the chunks.
      EXPECT_EQ(markers[i][12], i + 1);
      EXPECT_EQ(markers[i][13], markers.size());
      EXPECT_EQ(markers[i].size() - 14, c.chunk_sizes[i]);
    }
    const auto file = save(dir, "icc.jpg", jpeg);
    const std::string got = must_run({"exiftool", "-icc_profile", "-b", file.string()});
    EXPECT_EQ(Bytes(got.begin(), got.end()), icc);
  }
}

TEST(EncodeJpeg, ProfileNeedingMoreThan255MarkersIsLeftOut) {
  // One byte beyond 255 full chunks would need a 256th marker, but the number and the count are
  // single bytes. The image must still be encoded, just without the profile.
  const Bytes icc = fake_icc(255 * 65519 + 1, "RGB ");
  const Bytes jpeg = encode_ok(colour_ramp(8, 8), 85, ByteView(icc));
  EXPECT_TRUE(icc_markers(jpeg).empty());
  TempDir dir;
  EXPECT_EQ(must_run({"identify", "-format", "%w", save(dir, "x.jpg", jpeg).string()}), "8");
  // The largest profile that still fits is written whole.
  const Bytes fits = fake_icc(255 * 65519, "RGB ");
  EXPECT_EQ(icc_markers(encode_ok(colour_ramp(8, 8), 85, ByteView(fits))).size(), 255u);
}

TEST(EncodeJpeg, SideLimitIs65535) {
  // libjpeg-turbo itself stops at 65500 a side; past that its own refusal is reported.
  TempDir dir;
  const auto file = save(dir, "wide.jpg", encode_ok(colour_ramp(65500, 1), 85));
  const std::string ppm = must_run({"djpeg", "-pnm", file.string()});
  EXPECT_EQ(ppm.substr(0, 11), "P6\n65500 1\n");
  // The 11 bytes of type and size are followed by "255" and a newline, which are the 4, and then
  // by three bytes for each pixel.
  EXPECT_EQ(ppm.size(), 11 + 4 + 65500u * 3);
  // These sizes pass the writer's own limit and fail inside the library, so they come back as an
  // encoding error.
  for (auto [w, h] : {std::pair{65535u, 1u}, std::pair{1u, 65501u}}) {
    const auto r = jpeg_of(solid(w, h, {1, 2, 3, 255}), 85, {}, {});
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().tag, ImageError::Tag::Encoding);
    EXPECT_EQ(r.error().message, "mozjpeg");
  }
  // A side of 65536 no longer fits the 16-bit size fields of JPEG. The writer's own check reports
  // it under the Limits tag, along with the offending width and height.
  for (auto [w, h] : {std::pair{65536u, 1u}, std::pair{1u, 65536u}}) {
    const auto r = jpeg_of(solid(w, h, {1, 2, 3, 255}), 85, {}, {});
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().tag, ImageError::Tag::Limits);
    EXPECT_EQ(r.error().width, w);
    EXPECT_EQ(r.error().height, h);
  }
}

TEST(EncodeJpeg, PixelsSurviveAtHighQuality) {
  const auto buffer = make_buffer(48, 32, [](std::uint32_t x, std::uint32_t y) {
    return Rgba{std::uint8_t(x * 5), std::uint8_t(y * 7), std::uint8_t(128 + x - y), 255};
  });
  TempDir dir;
  const Bytes decoded = magick_rgba(save(dir, "q.jpg", encode_ok(buffer, 98)));
  // A length mismatch has to stop the test here, because the loop indexes both buffers by the size
  // of one. Alpha is compared too: the input is opaque, and a decoded JPEG reads as opaque.
  ASSERT_EQ(decoded.size(), buffer.pixels.size());
  for (std::size_t i = 0; i < decoded.size(); ++i) EXPECT_NEAR(decoded[i], buffer.pixels[i], 6) << i;
}

TEST(EncodeJpeg, WrongBufferLengthIsAnEncodingError) {
  RgbaBuffer b{Bytes(15), 2, 2};
  const auto r = jpeg_of(b, 85, {}, {});
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().tag, ImageError::Tag::Encoding);
}

}  // namespace
}  // namespace tlib::image::test
