// A JPEG shrunk to well below half is decoded at half or quarter scale before the resize: the
// result has the same size as from a full decode and stays as close to a float reference
// (ImageMagick's Lanczos on the full image) as the full decode does, within 0.5 dB. The noisy
// photograph is the hard case: the reduction's aliasing shows most there.
#include <gtest/gtest.h>

#include "core/convert.hpp"
#include "core/resize.hpp"
#include "image_oracle.hpp"
#include "qv/test_support.hpp"
#include "tlib_image/parallel.hpp"

namespace {

namespace fs = std::filesystem;
using namespace tlib::image;

struct Resized {
  Bytes pixels;
  std::uint32_t width = 0, height = 0, decoded_width = 0;
};

Resized decode_and_resize(const fs::path& jpeg, std::uint32_t mode, std::int32_t size, bool allow_reduce) {
  DecodeOptions o = core::decode_options_for(jpeg, "JPG", mode, size, true);
  if (!allow_reduce) o.reduce_min_width = o.reduce_min_height = 0;
  auto image = load_image(jpeg, o);
  EXPECT_TRUE(image.has_value()) << (image ? "" : image.error().to_string());
  if (!image) return {};
  Resized r;
  r.decoded_width = image->width;
  EXPECT_TRUE(core::resize_image(*image, mode, size, 0));
  r.pixels = std::move(image->pixels);
  r.width = image->width;
  r.height = image->height;
  return r;
}

class ResizeScaledDecode : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!qv::test::have_tool("convert") || !qv::test::have_tool("exiftool")) GTEST_SKIP() << "ImageMagick missing";
    const auto r = qv::test::run({"convert", "-seed", "7", "-size", "1200x900", "plasma:fractal", "-attenuate",
                                  "0.3", "+noise", "Gaussian", "-quality", "90", photo.string()});
    ASSERT_TRUE(r.ok()) << r.err;
    ASSERT_TRUE(qv::test::run({"cp", photo.string(), turned.string()}).ok());
    // Displayed turned a quarter: 900 wide, 1200 high.
    ASSERT_TRUE(qv::test::run({"exiftool", "-q", "-n", "-Orientation=6", "-overwrite_original", turned.string()}).ok());
  }
  qv::test::TempDir dir;
  fs::path photo = dir / "photo.jpg";
  fs::path turned = dir / "turned.jpg";
};

TEST_F(ResizeScaledDecode, SameSizeAndAccuracyAsAFullDecode) {
  struct Case {
    const char* name;
    bool turned;
    std::uint32_t mode;
    std::int32_t size;
    std::uint32_t decoded_width;  // what the decoder hands the resize
  };
  const Case cases[] = {
      {"half", false, 1, 225, 600},
      {"just too large for half", false, 1, 226, 1200},
      {"quarter", false, 1, 112, 300},
      {"a quarter at most", false, 1, 45, 300},
      {"by height", false, 2, 112, 600},
      {"turned, by width", true, 1, 112, 450},
      {"turned, by height", true, 2, 150, 450},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path& src = c.turned ? turned : photo;
    const Resized full = decode_and_resize(src, c.mode, c.size, false);
    const Resized reduced = decode_and_resize(src, c.mode, c.size, true);
    EXPECT_EQ(reduced.decoded_width, c.decoded_width);
    ASSERT_EQ(reduced.width, full.width);
    ASSERT_EQ(reduced.height, full.height);
    const std::string geometry = std::to_string(full.width) + "x" + std::to_string(full.height) + "!";
    const auto reference = core_test::magick_rgba({src.string(), "-auto-orient", "-filter", "Lanczos", "-resize",
                                                   geometry}, dir / "ref.rgba");
    const double full_db = core_test::psnr_rgb(full.pixels, reference);
    const double reduced_db = core_test::psnr_rgb(reduced.pixels, reference);
    EXPECT_GE(reduced_db, full_db - 0.5) << "full decode " << full_db << " dB";
  }
}

// Bands of output rows on several threads give the very bytes of one thread.
TEST_F(ResizeScaledDecode, BandsOnThreadsMatchOneThread) {
  auto image = load_image(photo, DecodeOptions{.reduce_min_width = 600});
  ASSERT_TRUE(image.has_value());
  ASSERT_EQ(image->width, 600u);
  std::optional<Bytes> first;
  for (unsigned threads : {1u, 4u, 0u}) {
    set_thread_cap(threads);
    Bytes px = image->pixels;
    std::uint32_t w = image->width, h = image->height;
    ASSERT_TRUE(core::resize_pixels(px, w, h, 1, 251, 0));
    if (first) EXPECT_EQ(px, *first) << threads << " threads";
    else first = std::move(px);
  }
  set_thread_cap(0);
}

}  // namespace
