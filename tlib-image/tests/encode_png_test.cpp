// PNG writer: colour type, palette/tRNS, iCCP and pHYs rules checked by pngcheck and ImageMagick.
#include <gtest/gtest.h>

#include <regex>

#include "image_test_support.hpp"
#include "writers.hpp"

namespace tlib::image {
namespace {

using testing::buffer_of;
namespace fs = std::filesystem;

const fs::path ICC_DIR = "/usr/share/color/icc";

Bytes profile(const char* name) { return qv::test::read_bytes(ICC_DIR / name); }

// The image has 512 pixels, so each of n colours appears as long as n is at most 512. Red holds
// the low byte of the index and green the high byte, which keeps index 256 apart from index 0.
// With blue fixed at 7 and green at 0 or 1, no pixel is grey, so the grey layouts stay out of
// play.
RgbaBuffer n_colours(std::uint32_t n, std::uint8_t alpha_of_first = 255) {
  // 32 columns; the colour index runs over the pixels and repeats.
  return buffer_of(32, 16, [=](std::uint32_t x, std::uint32_t y) {
    const std::uint32_t i = (y * 32 + x) % n;
    return std::array<std::uint8_t, 4>{std::uint8_t(i), std::uint8_t(i >> 8), 7,
                                       i == 0 ? alpha_of_first : std::uint8_t(255)};
  });
}

struct Chunks {
  std::string header;  // pngcheck counts bits per pixel: "8-bit palette", "24-bit RGB"
  // In both counts -1 means that pngcheck listed no such chunk.
  int plte_entries = -1;
  int trns_length = -1;
  bool iccp = false;
  std::string phys;  // "XxY" pixels per metre
};

Chunks pngcheck(const Bytes& png) {
  qv::test::TempDir dir;
  const fs::path file = dir / "out.png";
  qv::test::write_bytes(file, png);
  const std::string out = testing::must_run({"pngcheck", "-v", file.string()});
  Chunks c;
  std::smatch m;
  if (std::regex_search(out, m, std::regex(R"(image, (\d+-bit [A-Za-z+]+))"))) c.header = m[1];
  // Stopping at "entr" lets the pattern match both "entry" and "entries".
  if (std::regex_search(out, m, std::regex(R"(PLTE at offset \w+, length \d+: (\d+) palette entr)"))) {
    c.plte_entries = std::stoi(m[1]);
  }
  if (std::regex_search(out, m, std::regex(R"(tRNS at offset \w+, length (\d+))"))) c.trns_length = std::stoi(m[1]);
  c.iccp = out.find("chunk iCCP") != std::string::npos;
  if (std::regex_search(out, m, std::regex(R"(pHYs at offset \w+, length 9: (\d+x\d+) pixels/meter)"))) {
    c.phys = m[1];
  }
  return c;
}

// This goes through encode_image rather than the writer itself, so the buffer check and the
// profile rule run as well. EncodeOptions takes the resolution first, the reverse of the parameter
// order here.
ImageResult<Bytes> to_png(const RgbaBuffer& b, std::optional<ByteView> icc = {}, std::optional<Dpi> dpi = {}) {
  return encode_image(b, EncodeFormat::make(EncodeTag::Png), EncodeOptions{dpi, icc});
}

struct LayoutCase {
  const char* name;
  RgbaBuffer buffer;
  std::optional<Bytes> icc;
  std::string header;
  int plte_entries;
  // The chunk has one alpha byte per palette entry: five colours with a single translucent one
  // give 5.
  int trns_length;
  bool iccp;
};

TEST(EncodePng, ColourTypePaletteAndProfileRules) {
  // The levels 12x + y are all different because y stays below 12, so there are 20 * 10 = 200 of
  // them. That is the palette size expected once an RGB profile rules out the greyscale layout.
  const auto grey_opaque = buffer_of(20, 10, [](auto x, auto y) {
    const auto v = std::uint8_t(x * 12 + y);
    return std::array<std::uint8_t, 4>{v, v, v, 255};
  });
  // Column 3 is fully transparent but keeps its grey level of 3. The read-back below would notice
  // a writer that clears colour under zero alpha.
  const auto grey_translucent = buffer_of(20, 10, [](auto x, auto) {
    const auto v = std::uint8_t(x);
    return std::array<std::uint8_t, 4>{v, v, v, std::uint8_t(x == 3 ? 0 : 255)};
  });
  const auto two_colours = buffer_of(9, 9, [](auto x, auto) {
    return x % 2 ? std::array<std::uint8_t, 4>{255, 0, 0, 255} : std::array<std::uint8_t, 4>{0, 0, 255, 255};
  });
  // With 400 colours there are too many for a palette, and the alpha of 10 on the first colour
  // forces a fourth channel.
  auto translucent_many = n_colours(400, 10);
  std::vector<LayoutCase> cases = {
      {"256 colours", n_colours(256), std::nullopt, "8-bit palette", 256, -1, false},
      {"257 colours", n_colours(257), std::nullopt, "24-bit RGB", -1, -1, false},
      {"two colours", two_colours, std::nullopt, "8-bit palette", 2, -1, false},
      {"one translucent entry", n_colours(5, 128), std::nullopt, "8-bit palette", 5, 5, false},
      {"many translucent", translucent_many, std::nullopt, "32-bit RGB+alpha", -1, -1, false},
      {"grey", grey_opaque, std::nullopt, "8-bit grayscale", -1, -1, false},
      {"grey with alpha", grey_translucent, std::nullopt, "16-bit grayscale+alpha", -1, -1, false},
      {"grey with RGB profile", grey_opaque, profile("sRGB.icc"), "8-bit palette", 200, -1, true},
      {"grey with GRAY profile", grey_opaque, profile("Gray.icc"), "8-bit grayscale", -1, -1, true},
      {"colour with GRAY profile", two_colours, profile("Gray.icc"), "8-bit palette", 2, -1, false},
      {"CMYK profile ignored", two_colours, profile("ghostscript/default_cmyk.icc"), "8-bit palette", 2, -1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<ByteView> icc;
    // The view points into the bytes held by the case, which outlives the encode.
    if (c.icc) icc = ByteView(*c.icc);
    auto png = to_png(c.buffer, icc);
    ASSERT_TRUE(png.has_value()) << testing::describe(png);
    const Chunks chunks = pngcheck(*png);
    EXPECT_EQ(chunks.header, c.header);
    EXPECT_EQ(chunks.plte_entries, c.plte_entries);
    EXPECT_EQ(chunks.trns_length, c.trns_length);
    EXPECT_EQ(chunks.iccp, c.iccp);
    // No resolution was passed, so the chunk must be missing rather than filled with a default.
    EXPECT_TRUE(chunks.phys.empty());

    // Both our decoder and ImageMagick read back exactly the pixels given.
    auto back = decode_bytes(*png, DecodeOptions{.keep_icc = true});
    ASSERT_TRUE(back.has_value()) << testing::describe(back);
    EXPECT_EQ(back->pixels, c.buffer.pixels);
    qv::test::TempDir dir;
    qv::test::write_bytes(dir / "o.png", *png);
    EXPECT_EQ(testing::magick_rgba(dir / "o.png"), c.buffer.pixels);
  }
}

TEST(EncodePng, ResolutionInPixelsPerMetre) {
  const auto b = n_colours(3);
  // Dividing by 0.0254 gives 3779.5 for 96 dpi, rounded to 3780, and 2834.6 for 72, rounded to
  // 2835. Unlike the JPEG density, a tiny value may round to 0, and a huge one stops at the
  // largest 32-bit number.
  const std::vector<std::pair<Dpi, std::string>> cases = {
      {{96, 96}, "3780x3780"}, {{72, 300}, "2835x11811"}, {{0.01, 1e12}, "0x4294967295"}};
  for (const auto& [dpi, ppm] : cases) {
    auto png = to_png(b, {}, dpi);
    ASSERT_TRUE(png.has_value());
    EXPECT_EQ(pngcheck(*png).phys, ppm);
  }
  // One unusable axis removes the whole chunk, even though the other value is good.
  for (Dpi dropped : {Dpi{0, 300}, Dpi{NAN, 300}, Dpi{INFINITY, 72}}) {
    auto png = to_png(b, {}, dropped);
    ASSERT_TRUE(png.has_value());
    EXPECT_EQ(pngcheck(*png).phys, "");
  }
}

// libpng vets profiles; one that only looks like RGB by its class bytes is left out, not fatal.
TEST(EncodePng, MalformedProfileIsLeftOut) {
  Bytes fake(200, 0x5A);
  const char rgb[4] = {'R', 'G', 'B', ' '};
  // Bytes 16 to 19 hold the colour space signature. It is the only part of the filler that
  // resembles a profile, so a check of the class alone lets it through.
  std::copy(rgb, rgb + 4, fake.begin() + 16);
  auto png = to_png(n_colours(3), ByteView(fake));
  ASSERT_TRUE(png.has_value()) << testing::describe(png);
  EXPECT_FALSE(pngcheck(*png).iccp);
}

TEST(EncodePng, BadBufferIsAnEncodingError) {
  RgbaBuffer b;
  b.width = 2, b.height = 2, b.pixels.resize(15);
  auto r = to_png(b);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().tag, ImageError::Tag::Encoding);
  EXPECT_EQ(r.error().message, "픽셀 수 15 ≠ 2x2x4");
  // Zero bytes do match 0 * 5 * 4, so comparing lengths would not catch this. An image with an
  // empty side is refused all the same, with the same form of message.
  b.width = 0, b.height = 5, b.pixels.clear();
  r = to_png(b);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message, "픽셀 수 0 ≠ 0x5x4");
}

}  // namespace
}  // namespace tlib::image
