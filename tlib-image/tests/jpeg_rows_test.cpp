// JPEG row readers started at any row give the bytes the whole decode gives from that row on:
// every chroma layout (fancy upsampling reaches into the rows a reader skips), grey, CMYK,
// restart markers, reduced scale and a cut-off scan. Files they must leave to the whole decode.
#include <gtest/gtest.h>

#include "image_test_support.hpp"
#include "tlib_image/jpeg_rows.hpp"

namespace tlib::image {
namespace {

namespace fs = std::filesystem;
using testing::must_run;

constexpr const char* CMYK_PROFILE = "/usr/share/color/icc/ghostscript/default_cmyk.icc";

// 61 x 93: neither side a whole number of blocks, noise so that every row differs.
fs::path make_photo(const qv::test::TempDir& dir, const std::string& name, const std::vector<std::string>& extra) {
  const fs::path out = dir / name;
  std::vector<std::string> argv = {"convert", "-seed", "5", "-size", "61x93", "plasma:fractal", "+noise", "Gaussian"};
  argv.insert(argv.end(), extra.begin(), extra.end());
  argv.insert(argv.end(), {"-quality", "90", out.string()});
  must_run(argv);
  return out;
}

// The same picture through cjpeg, for what ImageMagick does not write.
fs::path make_with_cjpeg(const qv::test::TempDir& dir, const std::string& name, const std::vector<std::string>& flags) {
  const fs::path ppm = dir / (name + ".ppm"), out = dir / name;
  make_photo(dir, name + ".png", {});
  must_run({"convert", (dir / (name + ".png")).string(), ppm.string()});
  std::vector<std::string> argv = {"cjpeg"};
  argv.insert(argv.end(), flags.begin(), flags.end());
  argv.insert(argv.end(), {"-outfile", out.string(), ppm.string()});
  must_run(argv);
  return out;
}

// Rows [first, height) of a reader against the same rows of the whole decode.
void expect_rows_match(const JpegRows& rows, const DecodedImage& whole, std::uint32_t first) {
  auto reader = rows.reader(first);
  ASSERT_TRUE(reader.has_value()) << reader.error().to_string();
  const std::size_t stride = std::size_t{whole.width} * 4;
  for (std::uint32_t y = first; y < whole.height; ++y) {
    ASSERT_EQ((*reader)->row(), y);
    auto row = (*reader)->next_row();
    ASSERT_TRUE(row.has_value()) << row.error().to_string();
    ASSERT_TRUE(std::equal(*row, *row + stride, whole.pixels.begin() + y * stride))
        << "row " << y << " from a reader started at " << first;
  }
}

TEST(JpegRows, EveryStartRowGivesTheWholeDecodesRows) {
  qv::test::TempDir dir;
  DecodeOptions reduced;
  reduced.reduce_min_width = 25;  // half scale: 31 x 47
  struct Case {
    std::string name;
    fs::path file;
    DecodeOptions options;
    const char* pixel_format;
  };
  const std::vector<Case> cases = {
      {"4:2:0", make_photo(dir, "420.jpg", {"-sampling-factor", "2x2"}), {}, "RGB24"},
      {"4:2:2", make_photo(dir, "422.jpg", {"-sampling-factor", "2x1"}), {}, "RGB24"},
      {"4:4:0", make_photo(dir, "440.jpg", {"-sampling-factor", "1x2"}), {}, "RGB24"},
      {"4:4:4", make_photo(dir, "444.jpg", {"-sampling-factor", "1x1"}), {}, "RGB24"},
      {"grey", make_photo(dir, "grey.jpg", {"-colorspace", "Gray"}), {}, "Gray8"},
      {"CMYK", make_photo(dir, "cmyk.jpg", {"-colorspace", "CMYK"}), {}, "RGB24"},
      {"CMYK with its profile",
       make_photo(dir, "cmykp.jpg", {"-profile", "/usr/share/color/icc/sRGB.icc", "-profile", CMYK_PROFILE}), {},
       "RGB24"},
      {"restart markers", make_with_cjpeg(dir, "rst.jpg", {"-sample", "2x2", "-restart", "1"}), {}, "RGB24"},
      {"4:2:0 at half scale", dir / "420.jpg", reduced, "RGB24"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes bytes = qv::test::read_bytes(c.file);
    auto whole = decode_bytes(bytes, c.options);
    ASSERT_TRUE(whole.has_value()) << whole.error().to_string();
    const auto rows = JpegRows::open(bytes, c.options);
    ASSERT_TRUE(rows.has_value());
    EXPECT_EQ(rows->width(), whole->width);
    EXPECT_EQ(rows->height(), whole->height);
    EXPECT_EQ(rows->header().pixel_format, c.pixel_format);
    EXPECT_EQ(rows->header().full_width, whole->full_width);
    EXPECT_EQ(rows->header().icc.has_value(), whole->icc.has_value());
    // Every phase within the first two iMCU rows (16 rows high at most), and the last row.
    for (std::uint32_t first = 0; first < 34; ++first) expect_rows_match(*rows, *whole, first);
    expect_rows_match(*rows, *whole, rows->height() - 1);
  }
}

// A scan cut short is filled in by the whole decode; readers past the cut fill in the same.
TEST(JpegRows, CutOffScanFillsAsTheWholeDecodeDoes) {
  qv::test::TempDir dir;
  const Bytes good = qv::test::read_bytes(make_photo(dir, "cut.jpg", {"-sampling-factor", "2x2"}));
  const Bytes cut(good.begin(), good.begin() + good.size() * 3 / 5);
  auto whole = decode_bytes(cut, DecodeOptions{});
  ASSERT_TRUE(whole.has_value());
  const auto rows = JpegRows::open(cut, DecodeOptions{});
  ASSERT_TRUE(rows.has_value());
  for (std::uint32_t first : {0u, 30u, 70u, 92u}) expect_rows_match(*rows, *whole, first);
}

// Damaged copies (cut anywhere, bits flipped): readers never crash, and whatever the whole decode
// makes of the file they make of it too, picture or failure.
TEST(JpegRows, DamagedFilesReadAsTheWholeDecodeReadsThem) {
  qv::test::TempDir dir;
  const Bytes good = qv::test::read_bytes(make_with_cjpeg(dir, "dmg.jpg", {"-sample", "2x2", "-restart", "2"}));
  std::vector<Bytes> damaged;
  for (std::size_t cut = 0; cut < good.size(); cut += good.size() / 23) damaged.emplace_back(good.begin(), good.begin() + cut);
  std::uint32_t seed = 4242;
  for (int round = 0; round < 120; ++round) {
    Bytes bad = good;
    for (int k = 0; k < 1 + round % 3; ++k) {
      seed = seed * 1664525u + 1013904223u;
      bad[(seed >> 8) % bad.size()] ^= std::uint8_t(1u << (seed % 8));
    }
    damaged.push_back(std::move(bad));
  }
  for (std::size_t i = 0; i < damaged.size(); ++i) {
    SCOPED_TRACE("damaged copy " + std::to_string(i));
    const auto rows = JpegRows::open(damaged[i], DecodeOptions{});
    if (!rows) continue;
    auto whole = decode_bytes(damaged[i], DecodeOptions{});
    for (std::uint32_t first : {0u, 37u}) {
      if (first >= rows->height()) continue;
      if (whole) {
        expect_rows_match(*rows, *whole, first);
      } else {
        auto reader = rows->reader(first);
        ASSERT_FALSE(reader.has_value());
        EXPECT_EQ(reader.error().message, whole.error().message);
      }
    }
  }
}

// Files a reader cannot skip into cheaply, or whose pixels the whole decode changes as a whole,
// or that it refuses: none, so that the whole decode has its way.
TEST(JpegRows, LeavesOtherFilesToTheWholeDecode) {
  qv::test::TempDir dir;
  const fs::path turned = make_photo(dir, "turned.jpg", {});
  must_run({"exiftool", "-q", "-overwrite_original", "-n", "-Orientation=6", turned.string()});
  const fs::path rgb_profile = make_photo(dir, "rgbp.jpg", {"-profile", "/usr/share/color/icc/sRGB.icc"});
  fs::path script = dir / "scans.txt";
  must_run({"sh", "-c", "printf '0;\\n1;\\n2;\\n' > " + script.string()});
  DecodeOptions keep;
  keep.keep_icc = true;
  DecodeOptions tight;
  tight.max_side = 80;
  struct Case {
    const char* name;
    fs::path file;
    DecodeOptions options;
    bool opens;
  };
  const std::vector<Case> cases = {
      {"progressive", make_photo(dir, "prog.jpg", {"-interlace", "JPEG"}), {}, false},
      {"arithmetic", make_with_cjpeg(dir, "arith.jpg", {"-arithmetic"}), {}, false},
      {"a scan a component", make_with_cjpeg(dir, "scans.jpg", {"-scans", script.string()}), {}, false},
      {"turned by Exif", turned, {}, false},
      {"over the side limit", make_photo(dir, "big.jpg", {}), tight, false},
      {"RGB profile converted", rgb_profile, {}, false},
      {"RGB profile kept", rgb_profile, keep, true},
      {"not a JPEG", testing::make_ramp_png(dir, false), {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes bytes = qv::test::read_bytes(c.file);
    EXPECT_EQ(JpegRows::open(bytes, c.options).has_value(), c.opens);
  }
}

// A fault that only shows when decoding starts (a scan naming a Huffman table never defined)
// fails every reader with the decoder's own reason.
TEST(JpegRows, DecoderFaultIsTheReadersError) {
  qv::test::TempDir dir;
  Bytes bytes = qv::test::read_bytes(make_photo(dir, "bad.jpg", {"-sampling-factor", "1x1"}));
  // SOS: FF DA, length, component count, then (id, tables) pairs: point the first at table 2.
  std::size_t sos = 2;
  while (sos + 1 < bytes.size() && !(bytes[sos] == 0xFF && bytes[sos + 1] == 0xDA)) ++sos;
  ASSERT_LT(sos + 6, bytes.size());
  bytes[sos + 6] = 0x22;
  auto whole = decode_bytes(bytes, DecodeOptions{});
  ASSERT_FALSE(whole.has_value());
  const auto rows = JpegRows::open(bytes, DecodeOptions{});
  ASSERT_TRUE(rows.has_value());
  for (std::uint32_t first : {0u, 50u}) {
    auto reader = rows->reader(first);
    ASSERT_FALSE(reader.has_value());
    EXPECT_EQ(reader.error().tag, ImageError::Tag::Decoding);
    EXPECT_EQ(reader.error().message, whole.error().message);
  }
}

}  // namespace
}  // namespace tlib::image
