// Canvas limits and the float-to-sRGB step used by the float formats.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "decode_internal.hpp"

namespace tlib::image {
namespace {

// Tests three helpers shared by the decoders without decoding a file: allocating an RGBA canvas
// under size limits, converting linear floats to 8-bit sRGB, and turning pixels according to an
// orientation value. Each works on RGBA data, four values per pixel, with alpha last.
TEST(NewRgbaCanvas, OpaqueBlackOrLimits) {
  auto c = new_rgba_canvas(3, 2, 100, 10);
  ASSERT_TRUE(c.has_value());
  EXPECT_EQ(*c, (Bytes{0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255}));
  struct Case {
    std::uint64_t w, h;
    std::uint32_t want_w, want_h;
  };
  for (const Case& k : {Case{0, 5, 0, 5}, Case{11, 1, 11, 1}, Case{10, 11, 10, 11}, Case{10, 10, 10, 10},
                        Case{std::uint64_t{1} << 40, 3, 0xFFFFFFFFu, 3}}) {
    // The third argument caps the pixel count, the fourth either side. 11 x 1 fails on its side
    // with only 11 pixels, while 10 x 10 has legal sides and fails on 100 > 99. A side beyond 32
    // bits is reported as 0xFFFFFFFF instead of being cut to its low bits, which would be 0 here.
    auto r = new_rgba_canvas(k.w, k.h, 99, 10);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().tag, ImageError::Tag::Limits);
    EXPECT_EQ(r.error().width, k.want_w);
    EXPECT_EQ(r.error().height, k.want_h);
  }
}

TEST(FloatToSrgb8, TransferFunctionClampsAndNaN) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Three RGBA pixels. 0.5 appears once as alpha and once as colour, giving 128 and 188, so
  // treating alpha like a colour would show.
  const std::vector<float> in = {0.0f, 1.0f, 2.5f, 1.0f, nan, -1.0f, 0.0031308f, 0.5f, 0.22f, 0.5f, 1.0f, nan};
  const Bytes out = float_to_srgb8(in);
  ASSERT_EQ(out.size(), 12u);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 255);
  EXPECT_EQ(out[2], 255);  // above 1 clips
  EXPECT_EQ(out[3], 255);
  EXPECT_EQ(out[4], 0);    // NaN
  EXPECT_EQ(out[5], 0);
  EXPECT_EQ(out[6], 10);   // 12.92 * 0.0031308 * 255
  EXPECT_EQ(out[7], 128);  // alpha is linear
  EXPECT_EQ(out[8], 129);  // 1.055 * 0.22^(1/2.4) - 0.055
  EXPECT_EQ(out[9], 188);
  EXPECT_EQ(out[10], 255);
  EXPECT_EQ(out[11], 0);
}

TEST(ApplyOrientation, EveryValueOnATwoByThree) {
  // Pixels numbered 1..6 row by row in a 3 x 2 image; the expected layouts are the Exif ones.
  struct Case {
    std::uint8_t o;
    std::uint32_t w, h;
    std::vector<std::uint8_t> order;
  };
  // Values 5 to 8 swap width and height. For 6 the left column, read from the bottom up, becomes
  // the top row: 4, 1.
  const std::vector<Case> cases = {
      {1, 3, 2, {1, 2, 3, 4, 5, 6}}, {2, 3, 2, {3, 2, 1, 6, 5, 4}}, {3, 3, 2, {6, 5, 4, 3, 2, 1}},
      {4, 3, 2, {4, 5, 6, 1, 2, 3}}, {5, 2, 3, {1, 4, 2, 5, 3, 6}}, {6, 2, 3, {4, 1, 5, 2, 6, 3}},
      {7, 2, 3, {6, 3, 5, 2, 4, 1}}, {8, 2, 3, {3, 6, 2, 5, 1, 4}},
  };
  for (const auto& c : cases) {
    Bytes px;
    for (std::uint8_t v = 1; v <= 6; ++v) px.insert(px.end(), {v, v, v, 255});
    std::uint32_t w = 3, h = 2;
    ASSERT_TRUE(apply_orientation(px, w, h, c.o).has_value());
    EXPECT_EQ(w, c.w) << int(c.o);
    EXPECT_EQ(h, c.h) << int(c.o);
    std::vector<std::uint8_t> got;
    // Red, green and blue hold the same number, so one byte identifies the whole pixel.
    for (std::size_t i = 0; i < px.size(); i += 4) got.push_back(px[i]);
    EXPECT_EQ(got, c.order) << int(c.o);
  }
}

}  // namespace
}  // namespace tlib::image
