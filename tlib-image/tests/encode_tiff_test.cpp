/*
 * Encodes generated buffers to TIFF and checks the files with readers that are independent of the
 * writer. Tag values are read from the text of tiffdump and exiftool, and samples come back
 * through libtiff and ImageMagick. The usual path is encode_ok for the bytes, save to put them in
 * the test's temporary directory, then a tool run whose output dump_field narrows to a single tag.
 * Tests of pixel content use libtiff_samples instead and compare with the input buffer byte for
 * byte.
 */
#include <gtest/gtest.h>
#include <tiffio.h>

#include <sstream>

#include "encode_writers_support.hpp"

namespace tlib::image::test {
namespace {

using qv::test::TempDir;

Bytes encode_ok(const RgbaBuffer& b, std::optional<ByteView> icc = {}, std::optional<Dpi> dpi = {}) {
  auto r = encode_tiff(b, icc, dpi);
  EXPECT_TRUE(r.has_value()) << describe(r);
  return r ? *r : Bytes{};
}

// The text after "Name (tag) " on the tiffdump line of that tag, or "" when the tag is absent.
std::string dump_field(const std::string& dump, const std::string& name_and_tag) {
  std::istringstream lines(dump);
  for (std::string line; std::getline(lines, line);) {
    // Searching backwards from position 0 can only match at the start of the line. The line
    // "Compression (259) SHORT (3) 1<5>" thus gives "SHORT (3) 1<5>".
    if (line.rfind(name_and_tag + " ", 0) == 0) return line.substr(name_and_tag.size() + 1);
  }
  return "";
}

// Samples as libtiff decodes them (LZW and predictor undone by the library), rows concatenated.
Bytes libtiff_samples(const fs::path& file, std::uint16_t& spp) {
  Bytes out;
  TIFF* tif = TIFFOpen(file.c_str(), "r");
  if (!tif) {
    ADD_FAILURE() << "libtiff cannot open " << file;
    return out;
  }
  // If the length tag is missing, the height stays 0 and no row is read.
  std::uint32_t h = 0;
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
  // When the file cannot be opened, spp keeps the value the caller gave it. The callers start at
  // 0, so their check for 4 samples then fails as well.
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
  const tmsize_t line = TIFFScanlineSize(tif);
  Bytes row(static_cast<std::size_t>(line));
  for (std::uint32_t y = 0; y < h; ++y) {
    if (TIFFReadScanline(tif, row.data(), y, 0) < 0) {
      ADD_FAILURE() << "row " << y;
      // Leaving the loop instead of the function makes sure that TIFFClose still runs. The rows
      // read so far are returned.
      break;
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  TIFFClose(tif);
  return out;
}

TEST(EncodeTiff, LayoutFollowsPixelsAndProfile) {
  const Bytes grey_icc = system_profile("Gray.icc");
  const Bytes rgb_icc = system_profile("sRGB.icc");
  auto grey_one_translucent = grey_ramp(9, 7);
  // This is the alpha byte of pixel 10, at column 1 of row 1. A single translucent pixel is enough
  // to turn the grey layout into four samples.
  grey_one_translucent.pixels[4 * 10 + 3] = 128;
  struct Case {
    const char* name;
    RgbaBuffer buffer;
    const Bytes* icc;
    // tiffdump prints the value count and then the values, so "1<3>" is one value of 3. For the
    // photometric tag 1 is greyscale with black at zero and 2 is RGB. Grey pixels with
    // translucency are written as RGB plus alpha, which is why the GRAY profile is left out there.
    const char* samples;
    const char* photometric;
    bool extra_samples;
    bool profile;
  } cases[] = {
      {"opaque grey", grey_ramp(9, 7), nullptr, "1<1>", "1<1>", false, false},
      {"opaque grey, grey profile", grey_ramp(9, 7), &grey_icc, "1<1>", "1<1>", false, true},
      {"opaque grey, RGB profile", grey_ramp(9, 7), &rgb_icc, "1<3>", "1<2>", false, true},
      {"opaque colour", colour_ramp(9, 7), nullptr, "1<3>", "1<2>", false, false},
      {"opaque colour, grey profile", colour_ramp(9, 7), &grey_icc, "1<3>", "1<2>", false, false},
      {"grey, one translucent pixel, grey profile", grey_one_translucent, &grey_icc, "1<4>", "1<2>", true, false},
      {"translucent colour, RGB profile", grey_ramp(9, 7, 10), &rgb_icc, "1<4>", "1<2>", true, true},
  };
  TempDir dir;
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<ByteView> icc;
    if (c.icc) icc = ByteView(*c.icc);
    const auto file = save(dir, "l.tif", encode_ok(c.buffer, icc));
    const std::string dump = must_run({"tiffdump", file.string()});
    // Compression 5 is LZW and predictor 2 is horizontal differencing. Both are expected for each
    // layout.
    EXPECT_EQ(dump_field(dump, "Compression (259)"), "SHORT (3) 1<5>");
    EXPECT_EQ(dump_field(dump, "Predictor (317)"), "SHORT (3) 1<2>");
    EXPECT_EQ(dump_field(dump, "SamplesPerPixel (277)"), std::string("SHORT (3) ") + c.samples);
    EXPECT_EQ(dump_field(dump, "Photometric (262)"), std::string("SHORT (3) ") + c.photometric);
    // The value 2 marks the fourth sample as unassociated alpha, meaning that the colours are not
    // multiplied by it.
    EXPECT_EQ(dump_field(dump, "ExtraSamples (338)"), c.extra_samples ? "SHORT (3) 1<2>" : "");
    const std::string icc_field = dump_field(dump, "ICC Profile (34675)");
    if (c.profile) {
      // Only the type and the byte count are compared here, as the profile's own bytes follow the
      // bracket. The extraction below checks the content.
      EXPECT_EQ(icc_field.rfind("BYTE (1) " + std::to_string(c.icc->size()) + "<", 0), 0u) << icc_field;
      const std::string got = must_run({"exiftool", "-icc_profile", "-b", file.string()});
      EXPECT_EQ(Bytes(got.begin(), got.end()), *c.icc);
    } else {
      EXPECT_EQ(icc_field, "");
    }
  }
}

TEST(EncodeTiff, RowsPerStripTargetAMillionBytes) {
  struct Case {
    RgbaBuffer buffer;
    // The expected counts are far above the image heights of 3 and 2, so the value comes from the
    // row size alone and is not cut to the height. A fractional result such as 111.1 is rounded
    // up.
    const char* rows;
  } cases[] = {
      {grey_ramp(1000, 3, 100), "LONG (4) 1<250>"},  // 1,000,000 / 4000
      {colour_ramp(3000, 2), "LONG (4) 1<112>"},     // ceil(1,000,000 / 9000)
  };
  TempDir dir;
  for (auto& c : cases) {
    const auto file = save(dir, "s.tif", encode_ok(c.buffer));
    EXPECT_EQ(dump_field(must_run({"tiffdump", file.string()}), "RowsPerStrip (278)"), c.rows);
  }
}

TEST(EncodeTiff, ResolutionIsHundredthsOfAnInch) {
  struct Case {
    // Without a resolution the file still states 72 dpi. Values are scaled by 100 and rounded:
    // 300.004 gives 30000 and 72.005 gives 7201, while 1e12 stops at the largest 32-bit numerator.
    std::optional<Dpi> dpi;
    const char* x;
    const char* y;
  } cases[] = {
      {std::nullopt, "(7200/100)", "(7200/100)"},
      {Dpi{300.004, 0.001}, "(30000/100)", "(1/100)"},  // never 0/100
      {Dpi{72.005, 1e12}, "(7201/100)", "(4294967295/100)"},
  };
  TempDir dir;
  for (auto& c : cases) {
    const auto file = save(dir, "r.tif", encode_ok(colour_ramp(4, 4), {}, c.dpi));
    const std::string verbose = must_run({"exiftool", "-v2", file.string()});
    // Without these checks a missing tag would make substr throw, since the position would be
    // npos.
    ASSERT_NE(verbose.find("XResolution = "), std::string::npos);
    ASSERT_NE(verbose.find("YResolution = "), std::string::npos);
    const auto xline = verbose.substr(verbose.find("XResolution = "));
    const auto yline = verbose.substr(verbose.find("YResolution = "));
    // The search ends at the line break. Otherwise a value that belongs to the vertical resolution
    // could satisfy the check on the horizontal one.
    EXPECT_NE(xline.substr(0, xline.find('\n')).find(c.x), std::string::npos) << xline.substr(0, 60);
    EXPECT_NE(yline.substr(0, yline.find('\n')).find(c.y), std::string::npos) << yline.substr(0, 60);
    EXPECT_EQ(dump_field(must_run({"tiffdump", file.string()}), "ResolutionUnit (296)"), "SHORT (3) 1<2>");
  }
}

TEST(EncodeTiff, Tiff2rgbaGivesTheInputPixels) {
  // Wide noisy rows make the coder fill and restart its string table and cross every code width.
  std::uint32_t seed = 12345;
  auto noise = [&seed] {
    seed = seed * 1103515245u + 12345u;
    // The low bits of such a generator repeat after a short period, so the byte is taken from bits
    // 16 to 23.
    return std::uint8_t(seed >> 16);
  };
  const RgbaBuffer noisy = make_buffer(700, 600, [&](std::uint32_t x, std::uint32_t y) {
    return Rgba{std::uint8_t(x + y + noise() % 8), noise(), std::uint8_t(x * y), 255};
  });
  // The set covers three-sample and one-sample files, the long noisy rows and a single pixel.
  const RgbaBuffer cases[] = {colour_ramp(37, 23), grey_ramp(50, 20), noisy, solid(1, 1, {9, 8, 7, 255})};
  TempDir dir;
  for (const auto& b : cases) {
    SCOPED_TRACE(std::to_string(b.width) + "x" + std::to_string(b.height));
    const auto file = save(dir, "p.tif", encode_ok(b));
    const auto rgba = dir / "rgba.tif";
    // tiff2rgba expands each layout to four samples, so even the greyscale file can be compared
    // directly with the RGBA input.
    must_run({"tiff2rgba", "-c", "none", file.string(), rgba.string()});
    std::uint16_t spp = 0;
    const Bytes got = libtiff_samples(rgba, spp);
    ASSERT_EQ(spp, 4);
    // Comparing inside EXPECT_TRUE keeps a failure short; the noisy image alone has 700 * 600 * 4
    // = 1680000 bytes.
    EXPECT_TRUE(got == b.pixels);
  }
}

TEST(EncodeTiff, AlphaSamplesAreKeptUnassociated) {
  const RgbaBuffer b = make_buffer(31, 17, [](std::uint32_t x, std::uint32_t y) {
    // Many pixels pair a low alpha with a strong colour, so multiplied samples would stand out: at
    // column 1 of row 0 alpha is 8, and blue would drop from 77 to about 2. The last pixel reaches
    // 240 + 16 = 256, which wraps to alpha 0, so full transparency is covered too.
    return Rgba{std::uint8_t(x * 8), std::uint8_t(y * 15), 77, std::uint8_t(x * 8 + y)};
  });
  TempDir dir;
  std::uint16_t spp = 0;
  const Bytes got = libtiff_samples(save(dir, "a.tif", encode_ok(b)), spp);
  EXPECT_EQ(spp, 4);
  EXPECT_TRUE(got == b.pixels);
  EXPECT_EQ(magick_rgba(dir / "a.tif"), b.pixels);
}

TEST(EncodeTiff, WrongBufferLengthIsAnEncodingError) {
  // The empty buffer agrees with a width of 0, so its length alone is consistent. The writer must
  // still refuse an image without columns.
  const auto r = encode_tiff(RgbaBuffer{Bytes(0), 0, 5}, {}, {});
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().tag, ImageError::Tag::Encoding);
}

}  // namespace
}  // namespace tlib::image::test
