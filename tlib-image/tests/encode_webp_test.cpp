/*
 * Encodes generated RGBA buffers to WebP and has outside tools judge the result: webpinfo for the
 * container, exiftool for the colour profile, dwebp for the pixels. Most tests run encode_ok, save
 * its bytes into a temporary directory and hand that path to a tool, while a few look straight at
 * the RIFF bytes or at the returned error. The last test drives libwebp's animation encoder itself
 * to see how its error text is carried over.
 */
#include <gtest/gtest.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <sstream>

#include "encode_webp.hpp"
#include "encode_writers_support.hpp"

namespace tlib::image::test {
namespace {

using qv::test::TempDir;

// A failed encode is recorded with its error text, but the function returns a value and so cannot
// use ASSERT; the caller carries on with empty bytes.
Bytes encode_ok(const RgbaBuffer& b, bool lossless, std::optional<ByteView> icc = {}) {
  auto r = encode_webp(b, lossless, 80, icc);
  EXPECT_TRUE(r.has_value()) << describe(r);
  return r ? *r : Bytes{};
}

struct WebpInfo {
  std::vector<std::string> chunks;  // in file order
  bool icc_flag = false;
  bool alpha_flag = false;
  bool clean = false;  // webpinfo found no error, the RIFF size included
};

// Reads the tool's report line by line. The ICCP and Alpha lines count only between a VP8X line
// and the next chunk line, so a similar line under another chunk sets no flag.
WebpInfo webpinfo(const fs::path& file) {
  WebpInfo info;
  std::istringstream lines(must_run({"webpinfo", file.string()}));
  bool in_vp8x = false;
  for (std::string line; std::getline(lines, line);) {
    // rfind with position 0 is a prefix test. The prefix is 6 characters long, so the next 4 are
    // the chunk's name with its padding blank: "VP8 " stays distinct from "VP8L" and "VP8X".
    if (line.rfind("Chunk ", 0) == 0) {
      info.chunks.push_back(line.substr(6, 4));
      in_vp8x = info.chunks.back() == "VP8X";
    } else if (in_vp8x && line == "  ICCP: 1") {
      info.icc_flag = true;
    } else if (in_vp8x && line == "  Alpha: 1") {
      info.alpha_flag = true;
    } else if (line == "No error detected.") {
      info.clean = true;
    }
  }
  return info;
}

using Chunks = std::vector<std::string>;

TEST(EncodeWebp, ProfileIsEmbeddedBeforeTheImageData) {
  // An odd length makes the ICCP chunk need a pad byte, which its own length field does not count.
  const Bytes odd_icc = fake_icc(501, "RGB ");
  const Bytes srgb = system_profile("sRGB.icc");
  auto translucent = colour_ramp(24, 16);
  // The alpha bytes at 3, 11, 19 and so on belong to every second pixel, so opaque and translucent
  // pixels alternate.
  for (std::size_t i = 3; i < translucent.pixels.size(); i += 8) translucent.pixels[i] = 100;
  struct Case {
    const char* name;
    RgbaBuffer buffer;
    bool lossless;
    const Bytes* icc;
    Chunks chunks;
    bool alpha_flag;
  } cases[] = {
      {"lossy opaque, odd profile", colour_ramp(24, 16), false, &odd_icc, {"VP8X", "ICCP", "VP8 "}, false},
      {"lossy opaque", colour_ramp(24, 16), false, &srgb, {"VP8X", "ICCP", "VP8 "}, false},
      {"lossy translucent", translucent, false, &srgb, {"VP8X", "ICCP", "ALPH", "VP8 "}, true},
      {"lossless opaque", colour_ramp(24, 16), true, &odd_icc, {"VP8X", "ICCP", "VP8L"}, false},
      {"lossless translucent", translucent, true, &srgb, {"VP8X", "ICCP", "VP8L"}, true},
  };
  TempDir dir;
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes plain = encode_ok(c.buffer, c.lossless);
    const Bytes with = encode_ok(c.buffer, c.lossless, ByteView(*c.icc));
    const auto file = save(dir, "i.webp", with);
    const WebpInfo info = webpinfo(file);
    EXPECT_TRUE(info.clean);
    EXPECT_EQ(info.chunks, c.chunks);
    EXPECT_TRUE(info.icc_flag);
    EXPECT_EQ(info.alpha_flag, c.alpha_flag);
    // The RIFF size field leaves out the first 8 bytes, the "RIFF" tag and the field itself.
    EXPECT_EQ(le32(with, 4), with.size() - 8);
    // Byte 20 is the first payload byte of the first chunk, after 12 bytes of RIFF header and 8 of
    // chunk header. In VP8X it holds the flags, and 0x20 is the profile flag.
    EXPECT_EQ(with[20] & 0x20, 0x20);
    // A stream without its own extended header gains 18 bytes of one; the ICCP chunk adds 8 + n, padded even.
    const bool had_vp8x = std::equal(plain.begin() + 12, plain.begin() + 16, "VP8X");
    // For the opaque lossy case with 501 profile bytes the growth is 18 + 8 + 501 + 1 = 528.
    EXPECT_EQ(with.size(), plain.size() + (had_vp8x ? 0 : 18) + 8 + c.icc->size() + c.icc->size() % 2);
    const std::string got = must_run({"exiftool", "-icc_profile", "-b", file.string()});
    EXPECT_EQ(Bytes(got.begin(), got.end()), *c.icc);
  }
}

TEST(EncodeWebp, OnlyAnRgbProfileIsEmbedded) {
  const Bytes grey_icc = system_profile("Gray.icc");
  const Bytes cmyk = fake_icc(300, "CMYK");
  for (const Bytes* icc : {&grey_icc, &cmyk}) {
    const Bytes out = encode_ok(grey_ramp(8, 8), false, ByteView(*icc));
    // The first chunk's name sits at offset 12. A plain "VP8 " there means a simple file, which
    // has no VP8X header and so no place for a profile.
    EXPECT_TRUE(std::equal(out.begin() + 12, out.begin() + 16, "VP8 "));
  }
}

// libwebp's simple lossless call treats the colour of fully transparent pixels as free.
Bytes visible(Bytes px) {
  for (std::size_t i = 0; i < px.size(); i += 4) {
    if (px[i + 3] == 0) px[i] = px[i + 1] = px[i + 2] = 0;
  }
  return px;
}

TEST(EncodeWebp, LosslessDecodesToTheInputPixels) {
  auto translucent = colour_ramp(33, 17);
  // The offsets 3, 15, 27 and so on are 3 modulo 4, so the truncated alpha is never 0 here. The
  // next loop supplies the fully transparent pixels and must run second, since both loops hit
  // pixels 0 and 21.
  for (std::size_t i = 3; i < translucent.pixels.size(); i += 12) translucent.pixels[i] = std::uint8_t(i);
  for (std::size_t i = 3; i < translucent.pixels.size(); i += 28) translucent.pixels[i] = 0;
  TempDir dir;
  for (const auto& b : {colour_ramp(33, 17), translucent, grey_ramp(16, 16)}) {
    const auto file = save(dir, "l.webp", encode_ok(b, true, ByteView(system_profile("sRGB.icc"))));
    const auto pam = dir / "l.pam";
    must_run({"dwebp", "-quiet", file.string(), "-pam", "-o", pam.string()});
    const Bytes decoded = qv::test::read_bytes(pam);
    const std::string header = "ENDHDR\n";
    // A PAM file is a text header closed by this line, then raw RGBA samples, so the pixels start
    // right after the match.
    const auto at = std::search(decoded.begin(), decoded.end(), header.begin(), header.end());
    ASSERT_NE(at, decoded.end());
    EXPECT_TRUE(visible(Bytes(at + header.size(), decoded.end())) == visible(b.pixels));
  }
}

TEST(EncodeWebp, LossyQualityIsUsed) {
  const auto b = colour_ramp(64, 64);
  const auto low = encode_webp(b, false, 10, {});
  const auto high = encode_webp(b, false, 95, {});
  ASSERT_TRUE(low && high);
  EXPECT_LT(low->size(), high->size());
}

TEST(EncodeWebp, SideLimitIs16383) {
  TempDir dir;
  const auto file = save(dir, "w.webp", encode_ok(colour_ramp(16383, 1), false));
  const std::string info = must_run({"webpinfo", file.string()});
  EXPECT_NE(info.find("Width: 16383\n  Height: 1\n"), std::string::npos) << info;
  EXPECT_NE(info.find("No error detected."), std::string::npos);
  // 16383 is 2^14 - 1, the largest side WebP can store. Each side goes one past it alone, so a
  // check on only one of them would be caught.
  for (auto [w, h] : {std::pair{16384u, 1u}, std::pair{1u, 16384u}}) {
    for (bool lossless : {false, true}) {
      const auto r = encode_webp(solid(w, h, {1, 2, 3, 255}), lossless, 80, {});
      ASSERT_FALSE(r.has_value());
      EXPECT_EQ(r.error().tag, ImageError::Tag::Limits);
      EXPECT_EQ(r.error().width, w);
      EXPECT_EQ(r.error().height, h);
    }
  }
}

TEST(EncodeWebp, AnimationEncoderErrorCarriesItsText) {
  WebPAnimEncoderOptions options;
  ASSERT_TRUE(WebPAnimEncoderOptionsInit(&options));
  WebPAnimEncoder* enc = WebPAnimEncoderNew(4, 4, &options);
  ASSERT_NE(enc, nullptr);
  WebPPicture pic;
  ASSERT_TRUE(WebPPictureInit(&pic));
  pic.width = 5;  // not the canvas size
  pic.height = 5;
  // This must be set before the allocation, which uses it to choose between ARGB and YUV planes.
  pic.use_argb = 1;
  ASSERT_TRUE(WebPPictureAlloc(&pic));
  EXPECT_FALSE(WebPAnimEncoderAdd(enc, &pic, 0, nullptr));
  // The encoder owns the error text, so it has to be read before WebPAnimEncoderDelete.
  const ImageError e = webp_error(enc);
  EXPECT_EQ(e.tag, ImageError::Tag::Encoding);
  EXPECT_EQ(e.message, std::string("WebPAnimEncoder: ") + WebPAnimEncoderGetError(enc));
  // Without this, an empty text on both sides would satisfy the comparison above.
  EXPECT_GT(e.message.size(), std::string("WebPAnimEncoder: ").size());
  WebPPictureFree(&pic);
  WebPAnimEncoderDelete(enc);
}

}  // namespace
}  // namespace tlib::image::test
