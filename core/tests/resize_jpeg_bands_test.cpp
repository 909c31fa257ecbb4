// A JPEG resized as it decodes, band by band on several threads, gives the very bytes and report
// of the whole decode followed by the resize; a band that fails ends the run with its reason.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/convert.hpp"
#include "core/resize.hpp"
#include "qv/test_support.hpp"
#include "resize_rows.hpp"
#include "tlib_image/parallel.hpp"

namespace {

namespace fs = std::filesystem;
using namespace tlib::image;

constexpr std::uint32_t BY_WIDTH = 1, BY_HEIGHT = 2;

class ResizeJpegBands : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!qv::test::have_tool("convert")) GTEST_SKIP() << "ImageMagick missing";
    set_thread_cap(4);
  }
  void TearDown() override { set_thread_cap(0); }

  fs::path make(const std::string& name, const std::vector<std::string>& picture, const std::vector<std::string>& extra) {
    const fs::path out = dir / name;
    std::vector<std::string> argv = {"convert"};
    argv.insert(argv.end(), picture.begin(), picture.end());
    argv.insert(argv.end(), extra.begin(), extra.end());
    argv.insert(argv.end(), {"-quality", "90", out.string()});
    const auto r = qv::test::run(argv);
    EXPECT_TRUE(r.ok()) << r.err;
    return out;
  }
  fs::path photo(const std::string& name, const std::vector<std::string>& extra = {}) {
    return make(name, {"-seed", "3", "-size", "401x303", "plasma:fractal", "+noise", "Gaussian"}, extra);
  }

  qv::test::TempDir dir;
};

TEST_F(ResizeJpegBands, SameAsTheWholeDecodeThenTheResize) {
  struct Case {
    const char* name;
    fs::path file;
    std::uint32_t mode;
    std::int32_t size, percent;
  };
  const std::vector<Case> cases = {
      {"4:2:0 shrunk by width (Lanczos)", photo("420.jpg", {"-sampling-factor", "2x2"}), BY_WIDTH, 150, 0},
      {"4:4:4 shrunk by height", photo("444.jpg", {"-sampling-factor", "1x1"}), BY_HEIGHT, 200, 0},
      {"grey by percent", photo("grey.jpg", {"-colorspace", "Gray"}), 0, 0, 40},
      {"CMYK", photo("cmyk.jpg", {"-colorspace", "CMYK"}), BY_WIDTH, 150, 0},
      {"decoded at half scale", photo("small.jpg"), BY_WIDTH, 75, 0},
      {"enlarged (Mitchell)", photo("up.jpg"), BY_WIDTH, 520, 0},
      {"few colours (Mitchell)", make("flat.jpg", {"-size", "401x303", "xc:#3070c0"}, {}), BY_WIDTH, 150, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DecodeOptions options = core::decode_options_for(c.file, "JPG", c.mode, c.size, true);
    const Bytes bytes = qv::test::read_bytes(c.file);
    auto whole = decode_file_bytes(bytes, options);
    ASSERT_TRUE(whole.has_value());
    ASSERT_TRUE(core::resize_image(*whole, c.mode, c.size, c.percent));
    auto banded = core::resize_jpeg_in_bands(bytes, options, c.mode, c.size, c.percent);
    ASSERT_TRUE(banded.has_value());
    ASSERT_TRUE(banded->has_value()) << banded->error().to_string();
    const DecodedImage& b = **banded;
    EXPECT_EQ(b.width, whole->width);
    EXPECT_EQ(b.height, whole->height);
    EXPECT_TRUE(b.pixels == whole->pixels);
    EXPECT_EQ(b.pixel_format, whole->pixel_format);
    EXPECT_EQ(b.icc, whole->icc);
    EXPECT_EQ(b.kind, whole->kind);
    EXPECT_EQ(b.compression, whole->compression);
    EXPECT_EQ(b.dpi.has_value(), whole->dpi.has_value());
    EXPECT_EQ(b.full_width, 0u);
  }
}

TEST_F(ResizeJpegBands, NoneWhereTheWholeDecodeIsTheWay) {
  const fs::path plain = photo("plain.jpg"), progressive = photo("prog.jpg", {"-interlace", "JPEG"});
  struct Case {
    const char* name;
    fs::path file;
    std::int32_t width;
  };
  const std::vector<Case> cases = {
      {"already that size", plain, 401},
      {"progressive", progressive, 150},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DecodeOptions options = core::decode_options_for(c.file, "JPG", BY_WIDTH, c.width, true);
    EXPECT_FALSE(core::resize_jpeg_in_bands(qv::test::read_bytes(c.file), options, BY_WIDTH, c.width, 0));
  }
}

// A fault the decoder meets as it starts (a scan naming a Huffman table never defined) fails the
// file with the whole decode's reason.
TEST_F(ResizeJpegBands, DecoderFaultFailsTheFile) {
  Bytes bytes = qv::test::read_bytes(photo("bad.jpg", {"-sampling-factor", "1x1"}));
  std::size_t sos = 2;
  while (sos + 1 < bytes.size() && !(bytes[sos] == 0xFF && bytes[sos + 1] == 0xDA)) ++sos;
  ASSERT_LT(sos + 6, bytes.size());
  bytes[sos + 6] = 0x22;  // the first component's tables: 2 and 2
  const DecodeOptions options = core::decode_options_for("bad.jpg", "JPG", BY_WIDTH, 150, true);
  auto whole = decode_file_bytes(bytes, options);
  ASSERT_FALSE(whole.has_value());
  auto banded = core::resize_jpeg_in_bands(bytes, options, BY_WIDTH, 150, 0);
  ASSERT_TRUE(banded.has_value());
  ASSERT_FALSE(banded->has_value());
  EXPECT_EQ(banded->error().tag, ImageError::Tag::Decoding);
  EXPECT_EQ(banded->error().message, whole.error().message);
}

// Bands cover the output once, in order, none thinner than the resample's minimum; with a cost of
// passing over rows they get shorter down the image.
TEST(ResizeBandBounds, CoverTheOutputInOrder) {
  set_thread_cap(8);
  struct Case {
    std::uint32_t height;
    double lead;
  };
  for (const Case c : {Case{1280, 0.0}, Case{1280, 0.3}, Case{1280, 0.6}, Case{1281, 0.05}, Case{40, 0.3}, Case{7, 0.3},
                       Case{1, 0.0}}) {
    SCOPED_TRACE(std::to_string(c.height) + " rows, lead " + std::to_string(c.lead));
    const auto bounds = core::band_bounds(c.height, c.lead);
    ASSERT_GE(bounds.size(), 2u);
    EXPECT_EQ(bounds.front(), 0u);
    EXPECT_EQ(bounds.back(), c.height);
    for (std::size_t i = 1; i < bounds.size(); ++i) {
      const std::uint32_t rows = bounds[i] - bounds[i - 1];
      EXPECT_GE(rows, std::min<std::uint32_t>(c.height, 16)) << "band " << i - 1;
      if (c.lead > 0 && i >= 2 && i + 1 < bounds.size()) EXPECT_LE(rows, bounds[i - 1] - bounds[i - 2]);
    }
  }
  set_thread_cap(0);
}

// The first band source opened fails on its first row; every other one waits until it has, so
// each of them gives at most the one row it was already asked for before the run stops it.
TEST_F(ResizeJpegBands, FailingBandStopsTheOthers) {
  constexpr std::uint32_t WIDTH = 64, HEIGHT = 640;
  const core::ResizeTarget target{32, 320};
  const std::vector<std::uint32_t> bounds = core::band_bounds(target.height, 0.0);
  ASSERT_GT(bounds.size(), 2u);
  std::atomic<bool> failed{false};
  std::atomic<int> opened{0};
  std::vector<std::atomic<int>> served(bounds.size() - 1);
  const Bytes grey(WIDTH * 4, 128);

  struct Source final : core::BandSource {
    int index;
    std::atomic<bool>& failed;
    std::atomic<int>& served;
    const Bytes& row_bytes;
    Source(int i, std::atomic<bool>& f, std::atomic<int>& s, const Bytes& r)
        : index(i), failed(f), served(s), row_bytes(r) {}
    ImageResult<const std::uint8_t*> row(std::uint32_t) override {
      if (index == 0) {
        failed = true;
        return std::unexpected(ImageError::decoding("band broke"));
      }
      while (!failed) std::this_thread::yield();
      ++served;
      return row_bytes.data();
    }
  };
  const core::OpenBand open = [&]() -> std::unique_ptr<core::BandSource> {
    const int i = opened++;
    return std::make_unique<Source>(i, failed, served[i], grey);
  };
  auto r = core::resample_from_bands(open, WIDTH, HEIGHT, target, core::ResizeFilter::Lanczos3, false, bounds);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message, "band broke");
  for (std::size_t i = 1; i < served.size(); ++i) EXPECT_LE(served[i].load(), 1) << "band source " << i;
}

}  // namespace
