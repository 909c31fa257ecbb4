/*
 * Checks the BMP writer at byte level and then through outside readers. The buffer's content
 * decides the layout: opaque grey gives 8-bit palette rows, opaque colour 24-bit rows, and any
 * transparency 32-bit rows under the longer V4 header. The first test runs all layouts through
 * header fields, the file tool and an ImageMagick round trip; the later ones pin the V4 fields,
 * the palette, the row order and the refusal of a malformed buffer.
 */
#include <gtest/gtest.h>

#include "encode_writers_support.hpp"

namespace tlib::image::test {
namespace {

using qv::test::TempDir;

// Offsets add up from the headers: 14 + 40 + 256 * 4 = 1078 with a palette, 14 + 40 = 54 without,
// and 14 + 108 = 122 for V4. Rows are padded to multiples of 4: 5 grey bytes take 8, and 3 pixels
// of 3 bytes take 12.
TEST(EncodeBmp, FormFollowsGreyAndAlpha) {
  auto grey_with_hole = grey_ramp(5, 3);
  grey_with_hole.pixels[3] = 0;
  auto colour_with_hole = colour_ramp(3, 4);
  // Byte 4 * 5 + 3 is the alpha of pixel 5, which is x 2, y 1 in a picture 3 wide. One such pixel
  // is enough to switch the format.
  colour_with_hole.pixels[4 * 5 + 3] = 0;
  struct Case {
    const char* name;
    RgbaBuffer buffer;
    std::uint16_t bits;
    std::uint32_t header;
    std::uint32_t offset;
    std::uint32_t row_size;
    const char* file_says;
    const char* magick_format;
  } cases[] = {
      {"opaque grey", grey_ramp(5, 3), 8, 40, 1078, 8, "Windows 3.x format, 5 x 3 x 8", "BMP3"},
      {"opaque colour, 3 wide", colour_ramp(3, 4), 24, 40, 54, 12, "Windows 3.x format, 3 x 4 x 24", "BMP3"},
      {"grey with a transparent pixel", grey_with_hole, 32, 108, 122, 20,
       "Windows 95/NT4 and newer format, 5 x 3 x 32", "BMP"},
      {"colour with a transparent pixel", colour_with_hole, 32, 108, 122, 12,
       "Windows 95/NT4 and newer format, 3 x 4 x 32", "BMP"},
  };
  TempDir dir;
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A real resolution is passed in, so the zeros expected at offsets 38 and 42 show that it is
    // dropped.
    const auto r = encode_bmp(c.buffer, Dpi{300, 300});
    ASSERT_TRUE(r.has_value()) << describe(r);
    const Bytes& bmp = *r;
    const std::uint32_t image_size = c.row_size * c.buffer.height;
    ASSERT_EQ(bmp.size(), c.offset + image_size);
    EXPECT_EQ(le32(bmp, 2), bmp.size());
    EXPECT_EQ(le32(bmp, 10), c.offset);
    EXPECT_EQ(le32(bmp, 14), c.header);
    EXPECT_EQ(le16(bmp, 28), c.bits);
    EXPECT_EQ(le32(bmp, 34), image_size);
    EXPECT_EQ(le32(bmp, 38), 0u);  // no resolution is stored
    EXPECT_EQ(le32(bmp, 42), 0u);
    EXPECT_EQ(le32(bmp, 46), c.bits == 8 ? 256u : 0u);

    const auto file = save(dir, "f.bmp", bmp);
    const std::string says = must_run({"file", "-b", file.string()});
    EXPECT_NE(says.find(c.file_says), std::string::npos) << says;
    EXPECT_NE(says.find("bits offset " + std::to_string(c.offset)), std::string::npos) << says;
    EXPECT_EQ(must_run({"identify", "-format", "%m", file.string()}), c.magick_format);
    // An exact comparison, so the colour beneath the transparent pixel has to survive too.
    EXPECT_EQ(magick_rgba(file), c.buffer.pixels);
  }
}

TEST(EncodeBmp, V4HeaderCarriesMasksAndSrgb) {
  const auto r = encode_bmp(grey_ramp(2, 2, 7), {});
  ASSERT_TRUE(r.has_value());
  const Bytes& bmp = *r;
  EXPECT_EQ(le32(bmp, 30), 3u);  // BI_BITFIELDS
  // Red, green, blue and alpha masks. Read as little-endian words, they mean each pixel is stored
  // as B, G, R, A.
  EXPECT_EQ(le32(bmp, 54), 0x00FF0000u);
  EXPECT_EQ(le32(bmp, 58), 0x0000FF00u);
  EXPECT_EQ(le32(bmp, 62), 0x000000FFu);
  EXPECT_EQ(le32(bmp, 66), 0xFF000000u);
  EXPECT_EQ(le32(bmp, 70), 0x73524742u);
  // The rest of the V4 header, up to the pixel data at 122, must be zero.
  for (std::size_t at = 74; at < 122; ++at) EXPECT_EQ(bmp[at], 0) << at;
}

TEST(EncodeBmp, GreyPaletteAndBottomUpPaddedRows) {
  // 3 x 2 grey: rows of 3 bytes padded to 4, the bottom row first.
  const auto b = make_buffer(3, 2, [](std::uint32_t x, std::uint32_t y) {
    const auto v = std::uint8_t(10 * (y * 3 + x) + 1);
    return Rgba{v, v, v, 255};
  });
  const auto r = encode_bmp(b, {});
  ASSERT_TRUE(r.has_value());
  const Bytes& bmp = *r;
  for (std::uint32_t i = 0; i < 256; ++i) {
    // Palette entry i is four bytes, i three times and a zero, so a grey value serves as its own
    // index.
    ASSERT_EQ(Bytes(bmp.begin() + 54 + 4 * i, bmp.begin() + 58 + 4 * i), (Bytes{std::uint8_t(i), std::uint8_t(i),
                                                                               std::uint8_t(i), 0}));
  }
  // The top row holds 1, 11, 21 and the bottom row 31, 41, 51. The bottom row comes first, and
  // each ends in one padding byte.
  EXPECT_EQ(Bytes(bmp.begin() + 1078, bmp.end()), (Bytes{31, 41, 51, 0, 1, 11, 21, 0}));
}

TEST(EncodeBmp, WrongBufferLengthIsAnEncodingError) {
  // A 2 x 2 RGBA buffer needs 16 bytes; this one is a byte short.
  const auto r = encode_bmp(RgbaBuffer{Bytes(15), 2, 2}, {});
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().tag, ImageError::Tag::Encoding);
}

}  // namespace
}  // namespace tlib::image::test
