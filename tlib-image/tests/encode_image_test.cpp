// encode_image: buffer check, resolution rule and the colour-profile rule, writer by writer.
#include <gtest/gtest.h>

#include "image_test_support.hpp"
#include "writers.hpp"

namespace tlib::image {
namespace {

namespace fs = std::filesystem;

const fs::path ICC = "/usr/share/color/icc";

// The channels never wrap, so both the gradient and the test's expectations are exact: at most 23
// * 10 = 230 red and 15 * 15 = 225 green, with blue running from 113 to 151. Most pixels are far
// from grey, which is what makes a GRAY profile a mismatch for this image.
RgbaBuffer colourful() {
  return testing::buffer_of(24, 16, [](std::uint32_t x, std::uint32_t y) {
    return std::array<std::uint8_t, 4>{std::uint8_t(x * 10), std::uint8_t(y * 15), std::uint8_t(128 + x - y), 255};
  });
}

// Red, green and blue are equal in each pixel and alpha is 255, so a writer may treat the image as
// opaque grey. The level peaks at 23 * 9 + 15 = 222 and does not wrap.
RgbaBuffer grey() {
  return testing::buffer_of(24, 16, [](std::uint32_t x, std::uint32_t y) {
    const auto v = std::uint8_t(x * 9 + y);
    return std::array<std::uint8_t, 4>{v, v, v, 255};
  });
}

const std::vector<std::pair<const char*, EncodeFormat>>& all_formats() {
  static const std::vector<std::pair<const char*, EncodeFormat>> f = {
      {"webp lossy", EncodeFormat::make(EncodeTag::WebpLossy, 80)},
      {"webp lossless", EncodeFormat::make(EncodeTag::WebpLossless)},
      {"jpeg", EncodeFormat::make(EncodeTag::Jpeg, 90)},
      {"png", EncodeFormat::make(EncodeTag::Png)},
      {"bmp", EncodeFormat::make(EncodeTag::Bmp)},
      {"tiff", EncodeFormat::make(EncodeTag::Tiff)},
      {"gif", EncodeFormat::make(EncodeTag::Gif)},
      {"ico", EncodeFormat::make(EncodeTag::Ico)},
  };
  return f;
}

// Usable only where success is expected. A failure is recorded here and an empty buffer returned,
// so the caller runs on; EXPECT is used because ASSERT cannot leave a function that returns a
// value.
Bytes encoded(const RgbaBuffer& b, EncodeFormat f, EncodeOptions o = {}) {
  auto r = encode_image(b, f, o);
  EXPECT_TRUE(r.has_value()) << testing::describe(r);
  return r ? *r : Bytes{};
}

TEST(EncodeImage, UnusableProfilesAndResolutionsAreIgnored) {
  Bytes short_profile = qv::test::read_bytes(ICC / "sRGB.icc");
  // An ICC header keeps its colour space signature in bytes 16 to 19. With 19 bytes the last
  // letter of it is cut off, so the class of the profile cannot be read.
  short_profile.resize(19);
  // This profile is well formed but describes four inks, so it cannot apply to RGBA pixels. It
  // must have the same effect as passing no profile.
  const Bytes cmyk = qv::test::read_bytes(ICC / "ghostscript/default_cmyk.icc");
  const auto b = colourful();
  for (const auto& [name, format] : all_formats()) {
    SCOPED_TRACE(name);
    const Bytes plain = encoded(b, format);
    EXPECT_EQ(encoded(b, format, {std::nullopt, ByteView(short_profile)}), plain);
    EXPECT_EQ(encoded(b, format, {std::nullopt, ByteView(cmyk)}), plain);
    // One bad axis discards the pair: Dpi{0, 300} must give the same bytes as no resolution, not a
    // file that keeps the usable 300.
    for (Dpi d : {Dpi{0, 300}, Dpi{NAN, 300}, Dpi{300, -1}, Dpi{INFINITY, 300}}) {
      EXPECT_EQ(encoded(b, format, {d, std::nullopt}), plain);
    }
  }
}

TEST(EncodeImage, ConvertingFormatsEncodeTheSrgbPixels) {
  const Bytes a98 = qv::test::read_bytes(ICC / "ghostscript/a98.icc");
  const Bytes gray = qv::test::read_bytes(ICC / "Gray.icc");
  const auto b = colourful();
  RgbaBuffer srgb = b;
  // The conversion works in place, so it runs on a copy and b keeps the pixels as they were.
  convert_icc_to_srgb(srgb.pixels, a98);
  // If the profile changed nothing, the comparisons below would hold even for a writer that never
  // converts.
  ASSERT_NE(srgb.pixels, b.pixels);
  struct Case {
    EncodeTag tag;
    const Bytes* profile;
    // For the a98 profile this is the converted image. For the GRAY profile it is the untouched
    // one, since that class does not fit coloured pixels and is ignored.
    const RgbaBuffer* expected_pixels;
  };
  const std::vector<Case> cases = {
      {EncodeTag::Bmp, &a98, &srgb},  {EncodeTag::Gif, &a98, &srgb},  {EncodeTag::Ico, &a98, &srgb},
      {EncodeTag::Bmp, &gray, &b},    {EncodeTag::Gif, &gray, &b},    {EncodeTag::Ico, &gray, &b},
      {EncodeTag::WebpLossless, &gray, &b},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.tag));
    const auto format = EncodeFormat::make(c.tag, 80);
    // Both encodes get the same resolution, so the profile and the pixels are the only inputs that
    // differ. Equal bytes therefore show that the writer converted first and left no trace of the
    // profile in the file.
    const Bytes dpi_and_profile = encoded(b, format, {Dpi{72, 72}, ByteView(*c.profile)});
    EXPECT_EQ(dpi_and_profile, encoded(*c.expected_pixels, format, {Dpi{72, 72}, std::nullopt}));
  }
}

TEST(EncodeImage, EmbeddingFormatsCarryTheProfile) {
  const Bytes a98 = qv::test::read_bytes(ICC / "ghostscript/a98.icc");
  const Bytes gray = qv::test::read_bytes(ICC / "Gray.icc");
  struct Case {
    const char* file;
    EncodeFormat format;
    const Bytes* profile;
    const RgbaBuffer pixels;
    // False means that the file must hold no profile at all. That covers a GRAY profile on
    // coloured pixels, a GRAY profile on WebP even when the pixels are grey, and GIF, whose writer
    // converts the pixels instead.
    bool embedded;
  };
  const std::vector<Case> cases = {
      {"a.jpg", EncodeFormat::make(EncodeTag::Jpeg, 90), &a98, colourful(), true},
      {"b.png", EncodeFormat::make(EncodeTag::Png), &a98, colourful(), true},
      {"c.tif", EncodeFormat::make(EncodeTag::Tiff), &a98, colourful(), true},
      {"d.webp", EncodeFormat::make(EncodeTag::WebpLossless), &a98, colourful(), true},
      {"e.png", EncodeFormat::make(EncodeTag::Png), &gray, grey(), true},
      {"f.png", EncodeFormat::make(EncodeTag::Png), &gray, colourful(), false},
      {"g.webp", EncodeFormat::make(EncodeTag::WebpLossy, 80), &gray, grey(), false},
      {"h.gif", EncodeFormat::make(EncodeTag::Gif), &a98, colourful(), false},
  };
  qv::test::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const fs::path file = dir / c.file;
    qv::test::write_bytes(file, encoded(c.pixels, c.format, {std::nullopt, ByteView(*c.profile)}));
    // With -b the raw profile bytes go to standard output, so they can be compared whole. A file
    // without a profile gives empty output.
    const auto r = qv::test::run({"exiftool", "-b", "-ICC_Profile", file.string()});
    ASSERT_TRUE(r.ok()) << r.err;
    if (c.embedded) {
      EXPECT_EQ(Bytes(r.out.begin(), r.out.end()), *c.profile);
    } else {
      EXPECT_TRUE(r.out.empty());
    }
  }
}

TEST(EncodeImage, BufferChecksComeFirst) {
  RgbaBuffer b;
  // A 2x2 RGBA image needs 16 bytes, so this buffer is one short. Each writer must report the same
  // error, with the real length and the expected product in its message.
  b.width = 2, b.height = 2, b.pixels.resize(15);
  for (const auto& [name, format] : all_formats()) {
    auto r = encode_image(b, format, {});
    ASSERT_FALSE(r.has_value()) << name;
    EXPECT_EQ(r.error().tag, ImageError::Tag::Encoding);
    EXPECT_EQ(r.error().message, "픽셀 수 15 ≠ 2x2x4");
  }
  // Here the buffer is good and the format is the problem: it is built directly from 7 rather than
  // through make, and must come back as an encoding error.
  auto r = encode_image(colourful(), EncodeFormat{7}, {});
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().tag, ImageError::Tag::Encoding);
}

}  // namespace
}  // namespace tlib::image

namespace tlib::image {
namespace {

// Takes `room` bytes, then refuses, as a full disk does.
class RefusingSink final : public ByteSink {
 public:
  explicit RefusingSink(std::size_t room) : room_(room) {}
  bool write(ByteView bytes) override {
    // A piece is taken whole or not at all: with room for 10 and 6 taken, a piece of 5 is refused
    // and the 6 stay. Because of this taken_ never outgrows room_, and the unsigned subtraction
    // cannot wrap.
    if (bytes.size() > room_ - taken_.size()) return false;
    taken_.insert(taken_.end(), bytes.begin(), bytes.end());
    return true;
  }
  // Dropping the bytes also gives the whole room back, since the space left is worked out from the
  // size of taken_.
  bool restart() override {
    taken_.clear();
    return true;
  }
  // The refusal test expects this exact text as the message of the encoding error.
  std::string failure() const override { return "no room left"; }
  const Bytes& taken() const { return taken_; }

 private:
  std::size_t room_;
  Bytes taken_;
};

// The state starts from the same seed on each call, so equal sizes give equal images. It is
// carried from pixel to pixel by reference, so the result depends on the order in which buffer_of
// visits them.
RgbaBuffer noise(std::uint32_t w, std::uint32_t h) {
  std::uint32_t state = 12345;
  return testing::buffer_of(w, h, [&](std::uint32_t, std::uint32_t) {
    state = state * 1664525u + 1013904223u;
    return std::array<std::uint8_t, 4>{std::uint8_t(state >> 24), std::uint8_t(state >> 16), std::uint8_t(state >> 8), 255};
  });
}

TEST(EncodeImageToSink, EveryWriterGivesTheSameBytesAndARefusalFailsTheEncode) {
  // Large enough that the streaming writers hand over many pieces.
  const RgbaBuffer image = noise(400, 300);
  for (const auto& [name, format] : all_formats()) {
    SCOPED_TRACE(name);
    if (format.tag() == EncodeTag::Ico) continue;  // at most 256 pixels a side
    const auto whole = encode_image(image, format, {});
    ASSERT_TRUE(whole.has_value()) << whole.error().to_string();
    RefusingSink roomy(std::size_t{1} << 30);
    ASSERT_TRUE(encode_image_to(image, format, {}, roomy).has_value());
    EXPECT_EQ(roomy.taken(), *whole);

    // Half the finished size cannot hold the file, so a refusal must come at some point, whether
    // the writer sends many pieces or a single one.
    RefusingSink full(whole->size() / 2);
    const auto refused = encode_image_to(image, format, {}, full);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().tag, ImageError::Tag::Encoding);
    EXPECT_EQ(refused.error().message, "no room left");
  }
}

TEST(EncodeImageToSink, LossyWebpFromASpentBufferIsTheSameFile) {
  // Odd sides: the last band holds one row of a pair, the chroma planes an odd column.
  RgbaBuffer translucent = noise(301, 203);
  // Byte 3 is the alpha of the first pixel. One value below 255 is enough to make the image not
  // opaque, so the loop covers both an opaque and a translucent input.
  translucent.pixels[3] = 128;
  for (const RgbaBuffer& image : {noise(301, 203), translucent}) {
    const auto format = EncodeFormat::make(EncodeTag::WebpLossy, 75);
    const auto expected = encode_image(image, format, {});
    ASSERT_TRUE(expected.has_value());
    // The encoder may use up a buffer that is moved in, so it gets a copy. The expected bytes were
    // made beforehand from the untouched image.
    RgbaBuffer spent = image;
    BytesSink sink;
    ASSERT_TRUE(encode_image_to(std::move(spent), format, {}, sink).has_value());
    EXPECT_EQ(sink.bytes, *expected);
  }
}

}  // namespace
}  // namespace tlib::image
