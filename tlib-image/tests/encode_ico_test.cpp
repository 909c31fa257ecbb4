/*
 * Checks that the ICO writer wraps the picture as a single PNG entry behind a 22-byte header. The
 * header is read field by field, then the embedded PNG is cut out and examined with pngcheck, and
 * finally the whole icon goes through the file tool and ImageMagick. Size limits and a malformed
 * buffer are tested last.
 */
#include <gtest/gtest.h>

#include "encode_writers_support.hpp"

namespace tlib::image::test {
namespace {

using qv::test::TempDir;

TEST(EncodeIco, OneEntryWithAnRgbaPng) {
  // The directory has one byte per side, and 0 stands for 256 or more: 300 and 512 are written as
  // 0, while 255 still fits. The true size comes from the PNG.
  struct Case {
    RgbaBuffer buffer;
    std::uint8_t width_byte, height_byte;
  } cases[] = {
      {colour_ramp(300, 40), 0, 40},
      {grey_ramp(256, 256), 0, 0},  // grey and opaque, still RGBA inside
      {grey_ramp(16, 16, 90), 16, 16},
      {colour_ramp(512, 255), 0, 255},
  };
  TempDir dir;
  for (auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.buffer.width) + "x" + std::to_string(c.buffer.height));
    const auto r = encode_ico(c.buffer);
    ASSERT_TRUE(r.has_value()) << describe(r);
    const Bytes& ico = *r;
    // 6 bytes of file header and 16 of directory entry precede the PNG, hence the 22 in the length
    // and offset checks below.
    ASSERT_GT(ico.size(), 22u);
    EXPECT_EQ(le16(ico, 0), 0);
    EXPECT_EQ(le16(ico, 2), 1);
    EXPECT_EQ(le16(ico, 4), 1);
    EXPECT_EQ(ico[6], c.width_byte);
    EXPECT_EQ(ico[7], c.height_byte);
    EXPECT_EQ(ico[8], 0);
    EXPECT_EQ(ico[9], 0);
    EXPECT_EQ(le16(ico, 10), 1);
    EXPECT_EQ(le16(ico, 12), 32);
    EXPECT_EQ(le32(ico, 14), ico.size() - 22);
    EXPECT_EQ(le32(ico, 18), 22u);

    const auto png = save(dir, "entry.png", Bytes(ico.begin() + 22, ico.end()));
    const auto check = qv::test::run({"pngcheck", "-v", png.string()});
    EXPECT_TRUE(check.ok()) << check.out;
    EXPECT_NE(check.out.find("32-bit RGB+alpha, non-interlaced"), std::string::npos) << check.out;
    EXPECT_NE(check.out.find("superfast compression"), std::string::npos) << check.out;
    // Neither a colour profile nor a resolution chunk may be embedded.
    EXPECT_EQ(check.out.find("iCCP"), std::string::npos);
    EXPECT_EQ(check.out.find("pHYs"), std::string::npos);

    const auto file = save(dir, "i.ico", ico);
    const std::string says = must_run({"file", "-b", file.string()});
    EXPECT_NE(says.find("1 icon"), std::string::npos) << says;
    EXPECT_NE(says.find("PNG image data"), std::string::npos) << says;
    EXPECT_EQ(must_run({"identify", "-format", "%w %h", file.string()}),
              std::to_string(c.buffer.width) + " " + std::to_string(c.buffer.height));
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing whole pixel buffers, which here
    // reach 512 * 255 * 4 = 522,240 bytes.
    EXPECT_TRUE(magick_rgba(file) == c.buffer.pixels);
  }
}

TEST(EncodeIco, SidesAbove512AreRefused) {
  // Either side alone is enough for refusal. The accepted 512 in the table above is the other half
  // of this boundary.
  for (auto [w, h] : {std::pair{513u, 1u}, std::pair{1u, 513u}}) {
    const auto r = encode_ico(solid(w, h, {0, 0, 0, 255}));
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().tag, ImageError::Tag::Limits);
    EXPECT_EQ(r.error().width, w);
    EXPECT_EQ(r.error().height, h);
  }
  const auto bad = encode_ico(RgbaBuffer{Bytes(15), 2, 2});
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error().tag, ImageError::Tag::Encoding);
}

}  // namespace
}  // namespace tlib::image::test
