// PngSuite: every valid file decodes to its reference pixels; every broken one is refused.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>

#include "qv/test_support.hpp"
#include "tlib_image/image.hpp"

namespace tlib::image {
namespace {

namespace fs = std::filesystem;

// Checks PNG decoding over the PngSuite files under the test data directory. The leading letter of
// a file name sorts the files into valid and broken ones. Valid files go through decode_bytes and
// are compared sample by sample with a JSON array of the same stem, and a fixed list of stems
// checks the reported pixel layout. Broken files are decoded twice, once with a PNG hint and once
// by detection, because the two routes may end in different errors.
fs::path suite_dir() { return qv::test::testdata_dir() / "pngsuite"; }

// Names starting with 'x' are the broken files, so the flag selects one side of that split.
// Directory order is unspecified; sorting keeps the order of failures the same between runs.
std::vector<fs::path> suite_files(bool broken) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(suite_dir() / "png")) {
    const std::string name = e.path().filename().string();
    if (e.path().extension() == ".png" && (name[0] == 'x') == broken) out.push_back(e.path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<long> reference_pixels(const fs::path& json) {
  return nlohmann::json::parse(qv::test::read_text(json)).get<std::vector<long>>();
}

TEST(PngSuite, ValidFilesMatchReferencePixels) {
  const auto files = suite_files(false);
  // Without a minimum count, an incomplete data directory would let the loop pass after checking
  // little or nothing.
  ASSERT_GT(files.size(), 150u);
  for (const fs::path& file : files) {
    const std::string stem = file.stem().string();
    SCOPED_TRACE(stem);
    const Bytes bytes = qv::test::read_bytes(file);
    auto img = decode_bytes(bytes, DecodeOptions{});
    ASSERT_TRUE(img.has_value()) << img.error().to_string();
    EXPECT_EQ(img->kind, static_cast<std::uint8_t>(ImageKind::Png));
    EXPECT_FALSE(img->animated);
    EXPECT_EQ(img->compression, SourceCompression::Lossless);
    ASSERT_EQ(img->pixels.size(), std::size_t{img->width} * img->height * 4);

    const std::string sixteen_bit = stem.substr(stem.size() - 2);
    // The sample depth is the end of the stem: "basn0g16" gives "16". Since 65535 / 257 = 255, the
    // division below maps the full 16-bit range onto 8 bits; 32768 / 257 = 127.502 becomes 128.
    const bool wide = sixteen_bit == "16";
    const auto expected = reference_pixels(suite_dir() / "json" / (stem + ".json"));
    ASSERT_EQ(expected.size(), img->pixels.size());
    // Counting gives one failure per file instead of one per differing sample.
    std::size_t mismatches = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      // 16-bit samples reduce to the nearest 8-bit value.
      const long want = wide ? std::lround(expected[i] / 257.0) : expected[i];
      if (img->pixels[i] != want) ++mismatches;
    }
    EXPECT_EQ(mismatches, 0u);
  }
}

TEST(PngSuite, ReportedLayouts) {
  // The number in a layout name is the total bits per pixel, so Gray16 is one 16-bit channel while
  // GrayA16 is two 8-bit ones. Transparency changes the answer: basn3p08 reports RGB24, tbbn3p08
  // RGBA32.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"basn0g01", "Gray8"},   {"basn0g16", "Gray16"},   {"basn2c08", "RGB24"},  {"basn2c16", "RGB48"},
      {"basn3p08", "RGB24"},   {"basn4a08", "GrayA16"},  {"basn4a16", "GrayA32"}, {"basn6a08", "RGBA32"},
      {"basn6a16", "RGBA64"},  {"tbbn3p08", "RGBA32"},   {"tbbn0g04", "GrayA16"}, {"tbbn2c16", "RGBA64"},
  };
  for (const auto& [stem, layout] : cases) {
    auto img = decode_bytes(qv::test::read_bytes(suite_dir() / "png" / (stem + ".png")), DecodeOptions{});
    ASSERT_TRUE(img.has_value()) << stem;
    EXPECT_EQ(img->pixel_format, layout) << stem;
  }
}

TEST(PngSuite, BrokenFilesAreRefused) {
  const auto files = suite_files(true);
  ASSERT_GE(files.size(), 14u);
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    const Bytes bytes = qv::test::read_bytes(file);
    // Read as PNG whatever the signature says: a damaged file is a decoding error.
    DecodeOptions as_png;
    as_png.format_hint = static_cast<std::uint8_t>(ImageKind::Png);
    auto hinted = decode_bytes(bytes, as_png);
    ASSERT_FALSE(hinted.has_value());
    EXPECT_EQ(hinted.error().tag, ImageError::Tag::Decoding) << hinted.error().to_string();
    // Sniffed, a broken signature is no PNG at all.
    auto sniffed = decode_bytes(bytes, DecodeOptions{});
    ASSERT_FALSE(sniffed.has_value());
    const bool png_signature = detect_format(bytes) == ImageKind::Png;
    EXPECT_EQ(sniffed.error().tag, png_signature ? ImageError::Tag::Decoding : ImageError::Tag::Unsupported);
  }
}

}  // namespace
}  // namespace tlib::image
