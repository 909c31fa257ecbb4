// Resolution from file metadata: JFIF against Exif, pHYs in metres, TIFF in centimetres, BMP.
#include <gtest/gtest.h>

#include "decode_internal.hpp"
#include "image_test_support.hpp"

namespace tlib::image {
namespace {

namespace fs = std::filesystem;
using testing::must_run;

// One file to make, adjust and load; an empty `expected` means that the loaded image must carry no
// resolution at all.
struct ResolutionCase {
  const char* name;
  const char* file;
  std::vector<std::string> convert_args;   // after "-size 8x8 xc:red"
  std::vector<std::string> exiftool_args;  // applied afterwards when not empty
  std::optional<Dpi> expected;
};

TEST(Resolution, FromFileMetadata) {
  const std::vector<std::string> exif300 = {"-EXIF:XResolution=300", "-EXIF:YResolution=300",
                                            "-EXIF:ResolutionUnit=inches"};
  // Takes the first list by value, so the joined list is built in the copy and `exif300` can be
  // reused by other rows.
  auto with = [](std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // Expected values are dots per inch. Per centimetre multiplies by 2.54 (118 gives 299.72, 300
  // gives 762), per metre by 0.0254 (3780 gives 96.012, 2835 gives 72.009). A JFIF pair without a
  // unit is only an aspect ratio, so it yields no resolution itself and leaves the choice to Exif.
  const std::vector<ResolutionCase> cases = {
      {"jfif 72 dpi beats exif", "a.jpg", {"-density", "72", "-units", "PixelsPerInch"}, exif300, Dpi{72, 72}},
      {"jfif aspect 1:1, exif applies", "b.jpg", {}, exif300, Dpi{300, 300}},
      {"jfif aspect 2:3 alone", "c.jpg", {},
       {"-JFIF:XResolution=2", "-JFIF:YResolution=3", "-JFIF:ResolutionUnit=none"}, std::nullopt},
      {"jfif aspect 2:3, exif applies", "d.jpg", {},
       with({"-JFIF:XResolution=2", "-JFIF:YResolution=3", "-JFIF:ResolutionUnit=none"}, exif300), Dpi{300, 300}},
      {"jfif per cm", "e.jpg", {"-density", "118", "-units", "PixelsPerCentimeter"}, {}, Dpi{299.72, 299.72}},
      {"jpeg without density", "f.jpg", {}, {}, std::nullopt},
      {"png pHYs per metre", "a.png", {},
       {"-PNG:PixelsPerUnitX=3780", "-PNG:PixelsPerUnitY=3780", "-PNG:PixelUnits=meters"}, Dpi{96.012, 96.012}},
      {"png pHYs unit 0", "b.png", {},
       {"-PNG:PixelsPerUnitX=3780", "-PNG:PixelsPerUnitY=3780", "-PNG:PixelUnits=Unknown"}, std::nullopt},
      {"tiff per cm", "a.tif", {"-density", "300x600", "-units", "PixelsPerCentimeter"}, {}, Dpi{762, 1524}},
      {"tiff per inch", "b.tif", {"-density", "150", "-units", "PixelsPerInch"}, {}, Dpi{150, 150}},
      // ImageMagick truncates pixels per metre: 28.355/cm gives 2835.
      {"bmp 2835 per metre", "a.bmp", {"-density", "28.355", "-units", "PixelsPerCentimeter"}, {}, Dpi{72.009, 72.009}},
      {"gif has none", "a.gif", {"-density", "72", "-units", "PixelsPerInch"}, {}, std::nullopt},
  };
  qv::test::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = dir / c.file;
    std::vector<std::string> argv = {"convert", "-size", "8x8", "xc:red"};
    argv.insert(argv.end(), c.convert_args.begin(), c.convert_args.end());
    argv.push_back(file.string());
    must_run(argv);
    // Runs after convert because it edits the finished file in place; this is how a row gets tags
    // that its convert arguments do not set.
    if (!c.exiftool_args.empty()) {
      std::vector<std::string> ex = {"exiftool", "-q", "-overwrite_original"};
      ex.insert(ex.end(), c.exiftool_args.begin(), c.exiftool_args.end());
      ex.push_back(file.string());
      must_run(ex);
    }
    auto img = load_image(file, DecodeOptions{});
    ASSERT_TRUE(img.has_value()) << testing::describe(img);
    // Presence is compared first, and fatally, so that the dereferences below happen only when
    // both sides hold a value.
    ASSERT_EQ(img->dpi.has_value(), c.expected.has_value());
    if (c.expected) {
      EXPECT_NEAR(img->dpi->x, c.expected->x, 0.001);
      EXPECT_NEAR(img->dpi->y, c.expected->y, 0.001);
    }
  }
}

// Hand-made bytes for the edges no tool writes.
Bytes tiff_with(std::uint32_t xnum, std::uint32_t xden, std::uint32_t ynum, std::uint32_t yden, std::uint16_t unit) {
  // Little-endian header with the directory at offset 8 and three entries. The directory ends at 8
  // + 2 + 3 * 12 + 4 = 50, which is where the fractions begin; adding an entry would move them by
  // 12.
  Bytes t = {'I', 'I', 0x2A, 0, 8, 0, 0, 0, 3, 0};
  // Writes a count of one in each entry. The value goes low byte first, so a 16-bit value lands in
  // the first two bytes of its field, where a little-endian reader looks for it.
  auto entry = [&](std::uint16_t tag, std::uint16_t type, std::uint32_t value) {
    const std::uint8_t e[12] = {std::uint8_t(tag), std::uint8_t(tag >> 8), std::uint8_t(type), 0, 1, 0, 0, 0,
                                std::uint8_t(value), std::uint8_t(value >> 8), std::uint8_t(value >> 16),
                                std::uint8_t(value >> 24)};
    t.insert(t.end(), e, e + 12);
  };
  // Tags 282 and 283 are the X and Y resolution, of type 5 (a fraction), so their values are
  // offsets: X at 50, Y eight bytes later at 58. Tag 296 is the unit, a short held in the entry
  // itself.
  entry(282, 5, 50);
  entry(283, 5, 58);
  entry(296, 3, unit);
  t.insert(t.end(), {0, 0, 0, 0});  // next IFD
  // Four 32-bit numbers, low byte first, bring the whole block to 66 bytes.
  for (std::uint32_t v : {xnum, xden, ynum, yden}) {
    for (int i = 0; i < 4; ++i) t.push_back(std::uint8_t(v >> (8 * i)));
  }
  return t;
}

TEST(Resolution, TiffFieldEdges) {
  // Unit 3 is the centimetre: 300 * 2.54 = 762 and 600 * 2.54 = 1524.
  auto r = read_tiff_resolution(tiff_with(300, 1, 600, 1, 3));
  ASSERT_TRUE(r.has_value());
  EXPECT_DOUBLE_EQ(r->x, 762);
  EXPECT_DOUBLE_EQ(r->y, 1524);
  // A zero denominator on Y alone is enough to drop the whole result, X included.
  EXPECT_FALSE(read_tiff_resolution(tiff_with(300, 1, 600, 0, 2)).has_value());
  // The numerator must really be divided: 144 / 2 = 72.
  r = read_tiff_resolution(tiff_with(144, 2, 72, 1, 7));  // unknown unit counts as inches
  ASSERT_TRUE(r.has_value());
  EXPECT_DOUBLE_EQ(r->x, 72);
  Bytes cut = tiff_with(300, 1, 300, 1, 2);
  // Of the 66 bytes, the X fraction at 50 to 57 survives, while Y keeps only two of its eight.
  cut.resize(60);  // rationals missing
  EXPECT_FALSE(read_tiff_resolution(cut).has_value());
  // Shorter than the eight-byte header, so not even the directory offset can be read.
  EXPECT_FALSE(read_tiff_resolution(Bytes{'I', 'I', 0x2A}).has_value());
}

TEST(Resolution, JpegAndPngWalkEdges) {
  // A first segment whose length runs past the end of the file.
  Bytes jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0x40, 0x00, 'J', 'F', 'I', 'F', 0, 1};
  // The segment claims 0x4000 = 16384 bytes in a file of 12. The first argument is the image kind:
  // 0 goes with JPEG bytes here, 1 with PNG bytes.
  EXPECT_FALSE(read_resolution(0, jpeg).has_value());
  // JFIF 72 x 72 per inch in a well-formed segment.
  Bytes ok = {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, 1, 0, 72, 0, 72, 0, 0, 0xFF, 0xD9};
  auto r = read_resolution(0, ok);
  ASSERT_TRUE(r.has_value());
  EXPECT_DOUBLE_EQ(r->x, 72);
  // JFIF 0 x 0 per inch wins over Exif 300 and then fails the positive rule; units 0 would let Exif apply.
  auto jfif_then_exif = [&](std::uint8_t units) {
    Bytes j = {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, units, 0, 0, 0, 0, 0, 0};
    const Bytes tiff = tiff_with(300, 1, 300, 1, 2);
    // A JPEG segment length counts its own two bytes, then the six of the Exif marker text and the
    // TIFF block: 2 + 6 + 66 = 74.
    const std::size_t len = 2 + 6 + tiff.size();
    j.insert(j.end(), {0xFF, 0xE1, std::uint8_t(len >> 8), std::uint8_t(len), 'E', 'x', 'i', 'f', 0, 0});
    j.insert(j.end(), tiff.begin(), tiff.end());
    j.insert(j.end(), {0xFF, 0xD9});
    return j;
  };
  EXPECT_FALSE(read_resolution(0, jfif_then_exif(1)).has_value());
  r = read_resolution(0, jfif_then_exif(0));
  ASSERT_TRUE(r.has_value());
  EXPECT_DOUBLE_EQ(r->x, 300);
  // A pHYs after the first IDAT is not seen.
  Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  auto chunk = [&](const char* type, Bytes data) {
    const std::uint32_t n = std::uint32_t(data.size());
    png.insert(png.end(), {std::uint8_t(n >> 24), std::uint8_t(n >> 16), std::uint8_t(n >> 8), std::uint8_t(n)});
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    png.insert(png.end(), {0, 0, 0, 0});
  };
  chunk("IHDR", Bytes(13, 0));
  chunk("IDAT", Bytes(3, 0));
  // 0x0EC4 is 3780 per metre, which would give 96.012 if the chunk stood before IDAT; the empty
  // result therefore comes from its position.
  chunk("pHYs", {0, 0, 0x0E, 0xC4, 0, 0, 0x0E, 0xC4, 1});
  EXPECT_FALSE(read_resolution(1, png).has_value());
}

TEST(Resolution, PsdAndPcxFields) {
  // The fixed PSD header is 26 bytes; only its signature is filled in, and the sections follow
  // directly after it.
  Bytes psd(26, 0);
  psd[0] = '8', psd[1] = 'B', psd[2] = 'P', psd[3] = 'S';
  psd.insert(psd.end(), {0, 0, 0, 0});       // colour mode data length
  // 28 is the 12 bytes of the resource's own header plus its 16 bytes of data; change both lengths
  // together when the data changes.
  psd.insert(psd.end(), {0, 0, 0, 28});      // image resources length
  psd.insert(psd.end(), {'8', 'B', 'I', 'M', 0x03, 0xED, 0, 0, 0, 0, 0, 16});
  // Each resolution is 16.16 fixed point, so 72, 0x8000 stands for 72.5; the 1 after it is the
  // unit, pixels per inch.
  psd.insert(psd.end(), {0, 72, 0x80, 0, 0, 1, 0, 1, 0, 72, 0x80, 0, 0, 1, 0, 1});
  auto r = read_resolution(static_cast<std::uint8_t>(ImageKind::Psd), psd);
  ASSERT_TRUE(r.has_value());
  EXPECT_DOUBLE_EQ(r->x, 72);  // the fraction .5 is not used
  Bytes pcx(128, 0);
  // The header holds the horizontal resolution at byte 12 and the vertical at 14, low byte first.
  // With one of them zero, neither is reported.
  pcx[12] = 0, pcx[14] = 150;
  EXPECT_FALSE(read_resolution(static_cast<std::uint8_t>(ImageKind::Pcx), pcx).has_value());
  pcx[12] = 200;
  r = read_resolution(static_cast<std::uint8_t>(ImageKind::Pcx), pcx);
  ASSERT_TRUE(r.has_value());
  EXPECT_DOUBLE_EQ(r->x, 200);
  EXPECT_DOUBLE_EQ(r->y, 150);
}

}  // namespace
}  // namespace tlib::image
