// A small PNG that declares 20000 x 20000 pixels is refused before any canvas exists.
// Its own executable, so the peak memory it checks is this test's alone.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include "png_fixtures.hpp"
#include "qv/test_support.hpp"

namespace tlib::image {
namespace {

long peak_rss_kib() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

TEST(DecompressionBomb, RefusedWithLimitsBeforeAllocation) {
  constexpr std::uint32_t side = 20000;
  Bytes png = testing::png_signature();
  testing::png_chunk(png, "IHDR", testing::ihdr(side, side, 8, 0));
  testing::png_chunk(png, "IDAT", testing::deflate_zero_rows(side, side + 1));
  testing::png_chunk(png, "IEND", {});
  ASSERT_LT(png.size(), 2u << 20);

  qv::test::TempDir dir;
  qv::test::write_bytes(dir / "bomb.png", png);
  auto r = load_image(dir / "bomb.png", DecodeOptions{});
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().tag, ImageError::Tag::Limits);
  EXPECT_EQ(r.error().width, side);
  EXPECT_EQ(r.error().height, side);
  EXPECT_TRUE(r.error().message.empty());
  // The RGBA canvas alone would be 1.6 GB.
  EXPECT_LT(peak_rss_kib(), 300L * 1024);
}

}  // namespace
}  // namespace tlib::image
