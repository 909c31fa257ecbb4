#include "core/resize.hpp"

#include <gtest/gtest.h>

#include "image_oracle.hpp"
#include "qv/test_support.hpp"

namespace {

using core::ResizeFilter;
using core::ResizeTarget;

TEST(ResizeTarget, Table) {
  struct Case {
    std::uint32_t w, h, mode;
    std::int32_t size, percent;
    std::optional<std::pair<std::uint32_t, std::uint32_t>> expected;
  } cases[] = {
      {4000, 3000, 1, 1000, 0, std::pair{1000u, 750u}},
      {4000, 3000, 2, 1000, 0, std::pair{1333u, 1000u}},
      {3, 1, 1, 1, 0, std::pair{1u, 1u}},
      {4000, 3000, 2, 0, 0, std::nullopt},
      {4000, 3000, 2, -5, 50, std::pair{2000u, 1500u}},
      {4000, 3000, 7, 100, 0, std::nullopt},
      {5, 5, 0, 0, 10, std::pair{1u, 1u}},
      {1, 1, 1, 2000000000, 0, std::pair{2000000000u, 2000000000u}},
  };
  for (const auto& c : cases) {
    const auto t = core::resize_target(c.w, c.h, c.mode, c.size, c.percent);
    ASSERT_EQ(t.has_value(), c.expected.has_value()) << c.w << "x" << c.h << " mode " << c.mode;
    if (t) {
      EXPECT_EQ(t->width, c.expected->first);
      EXPECT_EQ(t->height, c.expected->second);
    }
  }
}

std::vector<std::uint8_t> solid(std::uint32_t w, std::uint32_t h, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                                std::uint8_t a = 255) {
  std::vector<std::uint8_t> px(std::size_t{w} * h * 4);
  for (std::size_t i = 0; i < px.size(); i += 4) {
    px[i] = r;
    px[i + 1] = g;
    px[i + 2] = b;
    px[i + 3] = a;
  }
  return px;
}

// A smooth gradient with noise: many distinct colours, like a photograph.
std::vector<std::uint8_t> photo_like(std::uint32_t w, std::uint32_t h) {
  std::vector<std::uint8_t> px(std::size_t{w} * h * 4);
  std::uint32_t seed = 12345;
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      seed = seed * 1664525u + 1013904223u;
      std::uint8_t* p = &px[(std::size_t{y} * w + x) * 4];
      p[0] = static_cast<std::uint8_t>((x * 255) / w);
      p[1] = static_cast<std::uint8_t>((y * 255) / h);
      p[2] = static_cast<std::uint8_t>(seed >> 24);
      p[3] = 255;
    }
  return px;
}

TEST(ResizePlan, FilterChoice) {
  const auto photo = photo_like(64, 64);
  EXPECT_EQ(core::choose_resize_plan(photo, 64, 64, {32, 32}).filter, ResizeFilter::Lanczos3);
  EXPECT_FALSE(core::choose_resize_plan(photo, 64, 64, {32, 32}).premultiply);
  EXPECT_EQ(core::choose_resize_plan(photo, 64, 64, {128, 128}).filter, ResizeFilter::Mitchell);
  // 200 colours, as in a screenshot.
  auto flat = photo_like(64, 64);
  for (std::size_t i = 0; i < flat.size(); i += 4) flat[i] = flat[i + 1] = flat[i + 2] = static_cast<std::uint8_t>((i / 4) % 200);
  EXPECT_EQ(core::choose_resize_plan(flat, 64, 64, {32, 32}).filter, ResizeFilter::Mitchell);
  auto one_clear = photo;
  one_clear[4 * 100 + 3] = 254;
  const auto plan = core::choose_resize_plan(one_clear, 64, 64, {32, 32});
  EXPECT_EQ(plan.filter, ResizeFilter::Mitchell);
  EXPECT_TRUE(plan.premultiply);
}

TEST(ResizePixels, SameSizeAndNoResizeLeaveBufferAlone) {
  auto px = photo_like(40, 30);
  const auto* data = px.data();
  std::uint32_t w = 40, h = 30;
  ASSERT_TRUE(core::resize_pixels(px, w, h, 1, 40, 0));
  ASSERT_TRUE(core::resize_pixels(px, w, h, 2, 0, 0));
  EXPECT_EQ(px.data(), data);
  EXPECT_EQ(w, 40u);
}

TEST(ResizePixels, ErrorsLeaveImageUnchanged) {
  auto px = solid(10, 10, 1, 2, 3);
  std::uint32_t w = 10, h = 10;
  auto r = core::resize_pixels(px, w, h, 1, 2000000000, 0);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().tag, tlib::image::ImageError::Tag::Limits);
  px.pop_back();
  r = core::resize_pixels(px, w, h, 1, 5, 0);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().tag, tlib::image::ImageError::Tag::Encoding);
  EXPECT_EQ(w, 10u);
}

TEST(ResizePixels, FlatColourStaysFlat) {
  for (auto [tw, th] : {std::pair{7u, 5u}, std::pair{33u, 91u}, std::pair{1u, 1u}}) {
    auto px = solid(30, 20, 200, 10, 99);
    std::uint32_t w = 30, h = 20;
    // Lanczos for shrinking many colours is not reached by a flat image; test both filters directly.
    for (auto f : {ResizeFilter::Lanczos3, ResizeFilter::Mitchell}) {
      auto out = core::resample_rgba(px, w, h, {tw, th}, {f, false});
      ASSERT_TRUE(out);
      EXPECT_EQ(*out, solid(tw, th, 200, 10, 99)) << tw << "x" << th;
    }
  }
}

class ResizeAgainstMagick : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!qv::test::have_tool("convert")) GTEST_SKIP() << "ImageMagick missing";
  }
  qv::test::TempDir dir;
};

TEST_F(ResizeAgainstMagick, LanczosShrinkOfPhoto) {
  const auto src_path = dir / "src.png";
  auto r = qv::test::run({"convert", "-seed", "7", "-size", "640x480", "plasma:fractal", "-blur", "0x1",
                          src_path.string()});
  ASSERT_TRUE(r.ok()) << r.err;
  auto px = core_test::magick_rgba({src_path.string()}, dir / "src.rgba");
  ASSERT_EQ(px.size(), 640u * 480 * 4);
  const auto ref = core_test::magick_rgba({src_path.string(), "-filter", "Lanczos", "-resize", "250x188!"},
                                          dir / "ref.rgba");
  std::uint32_t w = 640, h = 480;
  ASSERT_EQ(core::choose_resize_plan(px, w, h, {250, 188}).filter, ResizeFilter::Lanczos3);
  ASSERT_TRUE(core::resize_pixels(px, w, h, 1, 250, 0));
  ASSERT_EQ(w, 250u);
  ASSERT_EQ(h, 188u);
  EXPECT_GT(core_test::psnr_rgb(px, ref), 40.0);
}

TEST_F(ResizeAgainstMagick, MitchellForFewColoursAndForEnlarging) {
  const auto src_path = dir / "src.png";
  auto r = qv::test::run({"convert", "-seed", "3", "-size", "300x200", "plasma:", "+dither", "-colors", "200",
                          src_path.string()});
  ASSERT_TRUE(r.ok()) << r.err;
  for (auto [tw, th] : {std::pair{150u, 100u}, std::pair{450u, 300u}}) {
    auto px = core_test::magick_rgba({src_path.string()}, dir / "src.rgba");
    const std::string geometry = std::to_string(tw) + "x" + std::to_string(th) + "!";
    const auto ref = core_test::magick_rgba({src_path.string(), "-filter", "Mitchell", "-resize", geometry},
                                            dir / "ref.rgba");
    std::uint32_t w = 300, h = 200;
    ASSERT_EQ(core::choose_resize_plan(px, w, h, {tw, th}).filter, ResizeFilter::Mitchell);
    ASSERT_TRUE(core::resize_pixels(px, w, h, 1, static_cast<std::int32_t>(tw), 0));
    ASSERT_EQ(h, th);
    EXPECT_GT(core_test::psnr_rgb(px, ref), 40.0) << geometry;
  }
}

// ImageMagick weights colour by alpha when resizing, which is what premultiplying does; compare
// the premultiplied colours, since straight colour under alpha near 0 carries no information.
TEST_F(ResizeAgainstMagick, PremultipliedMitchellOnSoftAlpha) {
  // Blocks of varying alpha over a colour ramp, with loud green hidden under the clear parts:
  // resampling without premultiplying would bleed that green into every edge.
  constexpr std::uint32_t W = 240, H = 160;
  std::vector<std::uint8_t> px(std::size_t{W} * H * 4);
  for (std::uint32_t y = 0; y < H; ++y)
    for (std::uint32_t x = 0; x < W; ++x) {
      std::uint8_t* p = &px[(std::size_t{y} * W + x) * 4];
      const std::uint32_t block = (x / 12 + y / 12) % 4;
      const std::uint8_t alpha = static_cast<std::uint8_t>(block * 85);
      p[0] = alpha ? static_cast<std::uint8_t>(x) : 0;
      p[1] = alpha ? static_cast<std::uint8_t>(y) : 255;
      p[2] = alpha ? 128 : 0;
      p[3] = alpha;
    }
  const auto src_path = dir / "soft.rgba";
  qv::test::write_bytes(src_path, px);
  const auto ref = core_test::magick_rgba({"-size", "240x160", "-depth", "8", "rgba:" + src_path.string(), "-filter",
                                           "Mitchell", "-resize", "100x67!"},
                                          dir / "ref.rgba");
  std::uint32_t w = W, h = H;
  ASSERT_TRUE(core::choose_resize_plan(px, w, h, {100, 67}).premultiply);
  ASSERT_TRUE(core::resize_pixels(px, w, h, 1, 100, 0));
  ASSERT_EQ(h, 67u);
  auto premultiplied = [](std::vector<std::uint8_t> v) {
    for (std::size_t i = 0; i < v.size(); i += 4)
      for (int c = 0; c < 3; ++c) v[i + c] = static_cast<std::uint8_t>((v[i + c] * v[i + 3] + 127) / 255);
    return v;
  };
  EXPECT_GT(core_test::psnr_rgb(premultiplied(px), premultiplied(ref)), 40.0);
  double alpha_se = 0;
  for (std::size_t i = 3; i < px.size(); i += 4) alpha_se += (double(px[i]) - ref[i]) * (double(px[i]) - ref[i]);
  EXPECT_LT(alpha_se / (px.size() / 4), 2.0);
}

TEST_F(ResizeAgainstMagick, TransparentDiscKeepsNoDarkFringe) {
  auto px = core_test::magick_rgba({"-size", "200x200", "xc:none", "-fill", "red", "-draw", "circle 100,100 100,25"},
                                   dir / "disc.rgba");
  ASSERT_EQ(px.size(), 200u * 200 * 4);
  std::uint32_t w = 200, h = 200;
  ASSERT_TRUE(core::resize_pixels(px, w, h, 0, 0, 50));
  ASSERT_EQ(w, 100u);
  std::size_t partial = 0;
  for (std::size_t i = 0; i < px.size(); i += 4) {
    if (px[i + 3] == 0) continue;
    if (px[i + 3] < 255) ++partial;
    EXPECT_GE(px[i], 250) << "pixel " << i / 4 << " alpha " << int(px[i + 3]);
    EXPECT_LE(px[i + 1], 3);
    EXPECT_LE(px[i + 2], 3);
  }
  EXPECT_GT(partial, 50u);  // the edge really is soft
}

}  // namespace
