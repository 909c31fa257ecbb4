// Radiance HDR, OpenEXR, JPEG XL and JPEG 2000 against ImageMagick, djxl and opj_decompress,
// with a sweep of damaged copies of every fixture.
#include <gtest/gtest.h>

#include "image_test_support.hpp"
#include "kinds_sweep.hpp"

namespace tlib::image {
namespace {

namespace fs = std::filesystem;
using testing::decode_file;
using testing::make_ramp_png;
using testing::max_difference;
using testing::must_run;

TEST(DecodeHdr, ClipsAndFollowsTheSrgbCurve) {
  // Three flat RGBE pixels: 0.5, 2.0 (above 1: clipped) and (1/256, 0.5, 1/256).
  const std::string hdr = std::string("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 3\n") +
                          std::string("\x80\x80\x80\x80\x80\x80\x80\x82\x01\x80\x01\x80", 12);
  // An RGBE channel is mantissa / 256 * 2^(exponent - 128): 128 with exponent 128 gives 0.5, and
  // with exponent 130 gives 2.0. On the sRGB curve 0.5 becomes 188 and 1/256 becomes 13, while 2.0
  // is clipped to 255. A linear conversion would give about 128 and 1 instead.
  auto img = decode_bytes(Bytes(hdr.begin(), hdr.end()), DecodeOptions{});
  ASSERT_TRUE(img.has_value()) << testing::describe(img);
  EXPECT_EQ(img->kind, std::uint8_t(ImageKind::Hdr));
  EXPECT_EQ(img->pixel_format, "RGB96F");
  EXPECT_EQ(img->pixels, (Bytes{188, 188, 188, 255, 255, 255, 255, 255, 13, 188, 13, 255}));
}

TEST(DecodeHdrExr, MatchImageMagick) {
  qv::test::TempDir dir;
  const fs::path src = make_ramp_png(dir, false), srca = make_ramp_png(dir, true);
  struct Case {
    const char* name;
    fs::path source;
    std::string output;
    std::string pixel_format;
    int tolerance;
    // ImageMagick rounds RGBE's darkest steps to zero and its own sRGB curve differs by a few
    // levels; the exact curve is checked on hand-made pixels above.
    int from;
  };
  // Both EXR rows expect RGBA128F, even the one made from the source without alpha.
  const std::vector<Case> cases = {
      {"hdr", src, "HDR:t.hdr", "RGB96F", 4, 40},
      {"exr rgb", src, "EXR:t.exr", "RGBA128F", 2, 0},
      {"exr rgba", srca, "EXR:ta.exr", "RGBA128F", 2, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both prefixes, "HDR:" and "EXR:", are four characters long, and the two substr calls depend
    // on it: "HDR:t.hdr" splits into "HDR:" and t.hdr. A row with a longer prefix would need
    // another split.
    const fs::path file = dir / c.output.substr(4);
    must_run({"convert", c.source.string(), c.output.substr(0, 4) + file.string()});
    auto img = decode_file(file);
    ASSERT_TRUE(img.has_value()) << testing::describe(img);
    EXPECT_EQ(img->width, 37u);
    EXPECT_EQ(img->height, 23u);
    EXPECT_EQ(img->compression, SourceCompression::Unknown);
    EXPECT_LE(max_difference(img->pixels, testing::magick_rgba(file), c.from), c.tolerance);
    testing::sweep_damaged(qv::test::read_bytes(file), 0xFF, true, c.name);
  }
}

TEST(DecodeJxl, MatchesDjxl) {
  qv::test::TempDir dir;
  // PAM sources carry no gamma chunks, so the files are plain sRGB.
  const fs::path src = dir / "src.pam", srca = dir / "srca.pam";
  must_run({"convert", make_ramp_png(dir, false).string(), "-depth", "8", "PAM:" + src.string()});
  must_run({"convert", make_ramp_png(dir, true).string(), "-depth", "8", "PAM:" + srca.string()});
  struct Case {
    const char* name;
    fs::path source;
    std::vector<std::string> args;
    std::string pixel_format;
  };
  const std::vector<Case> cases = {
      {"lossless rgb", src, {"-d", "0"}, "RGB24"},
      {"lossless rgba", srca, {"-d", "0"}, "RGBA32"},
      {"lossy", src, {"-d", "1"}, "RGB24"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both names are reused on every pass, so a file must be decoded, compared and swept before
    // the next row overwrites it.
    const fs::path file = dir / "t.jxl", back = dir / "back.png";
    std::vector<std::string> argv = {"cjxl", c.source.string(), file.string()};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    must_run(argv);
    must_run({"djxl", file.string(), back.string()});
    auto img = decode_file(file);
    ASSERT_TRUE(img.has_value()) << testing::describe(img);
    EXPECT_EQ(img->kind, std::uint8_t(ImageKind::JpegXl));
    EXPECT_EQ(img->pixel_format, c.pixel_format);
    // The reference is djxl's output for the same file, so the loss at -d 1 is not measured here;
    // the 1 leaves room for rounding between the two decoding paths.
    EXPECT_LE(max_difference(img->pixels, testing::magick_rgba(back)), 1);
    testing::sweep_damaged(qv::test::read_bytes(file), 0xFF, true, c.name);
  }
}

// Lossy JPEG XL of a picture tagged with another RGB space: the decoder must give sRGB at 8 bits,
// not linear light (which crushes the shadows), matching ImageMagick's profile conversion.
TEST(DecodeJxl, LossyWithForeignProfileComesOutInSrgb) {
  qv::test::TempDir dir;
  const fs::path tagged = dir / "tagged.png", file = dir / "t.jxl";
  // Shadows only: 8-bit linear light keeps a handful of their levels.
  must_run({"convert", "-size", "64x48", "gradient:#000000-#302818", "-profile", "/usr/share/color/icc/sRGB.icc",
            "-profile", "/usr/share/color/icc/compatibleWithAdobeRGB1998.icc", "PNG24:" + tagged.string()});
  // The first -profile above labels the untagged gradient as sRGB and the second converts it to
  // the wider space, so the PNG's numbers are no longer sRGB values. Reading them without the
  // profile would give different colours.
  must_run({"cjxl", tagged.string(), file.string(), "-d", "1"});
  auto img = decode_file(file);
  ASSERT_TRUE(img.has_value()) << testing::describe(img);
  const Bytes expected = testing::magick_rgba(tagged, {"-profile", "/usr/share/color/icc/sRGB.icc"});
  // Distance 1 is lossy and the reference is the picture before encoding, so the check is on
  // overall error and not on the worst pixel.
  EXPECT_GT(testing::psnr(img->pixels, expected), 45.0);
}

TEST(DecodeJ2k, MatchesOpjDecompress) {
  qv::test::TempDir dir;
  const fs::path src = make_ramp_png(dir, false), srca = make_ramp_png(dir, true);
  const fs::path grey = dir / "g.pgm", ppm = dir / "s.ppm";
  must_run({"convert", src.string(), "-colorspace", "Gray", grey.string()});
  must_run({"convert", src.string(), ppm.string()});
  // Chroma at half resolution, as raw planes: Y 37x23, Cb and Cr 19x12.
  const fs::path raw = dir / "ycc.raw";
  // Each formula stays within a byte: Y runs from 40 to 206, Cb from 90 to 144 and Cr from 145 to
  // 200. Cb changes only along x and Cr only along y, so swapped chroma planes would show. Odd
  // sizes round up when halved: 37 gives 19 and 23 gives 12.
  Bytes planes;
  for (int y = 0; y < 23; ++y) for (int x = 0; x < 37; ++x) planes.push_back(std::uint8_t(40 + x * 4 + y));
  for (int y = 0; y < 12; ++y) for (int x = 0; x < 19; ++x) planes.push_back(std::uint8_t(90 + x * 3));
  for (int y = 0; y < 12; ++y) for (int x = 0; x < 19; ++x) planes.push_back(std::uint8_t(200 - y * 5));
  qv::test::write_bytes(raw, planes);
  struct Case {
    const char* name;
    // The output path is appended to this list, so it has to end where the tool expects that path:
    // after "-o" for opj_compress, after the source for convert.
    std::vector<std::string> make;  // command that writes the file named last
    std::string file;
    std::string pixel_format;
    int tolerance;
  };
  const std::vector<Case> cases = {
      {"jp2 rgb", {"opj_compress", "-n", "3", "-i", ppm.string(), "-o"}, "t.jp2", "RGB24", 0},
      {"j2k codestream", {"opj_compress", "-n", "3", "-i", ppm.string(), "-o"}, "t.j2k", "RGB24", 0},
      {"jp2 grey", {"opj_compress", "-n", "3", "-i", grey.string(), "-o"}, "g.jp2", "Gray8", 0},
      {"jp2 lossy", {"opj_compress", "-n", "3", "-i", ppm.string(), "-r", "20", "-o"}, "l.jp2", "RGB24", 0},
      {"jp2 rgba from ImageMagick", {"convert", srca.string()}, "a.jp2", "RGBA32", 0},
      {"subsampled sycc", {"opj_compress", "-n", "3", "-i", raw.string(), "-F", "37,23,3,8,u@1x1:2x2:2x2", "-o"}, "y.j2k",
       "RGB24", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = dir / c.file, back = dir / "back.png";
    std::vector<std::string> argv = c.make;
    argv.push_back(file.string());
    must_run(argv);
    must_run({"opj_decompress", "-i", file.string(), "-o", back.string()});
    auto img = decode_file(file);
    ASSERT_TRUE(img.has_value()) << testing::describe(img);
    EXPECT_EQ(img->kind, std::uint8_t(ImageKind::Jpeg2000));
    EXPECT_EQ(img->pixel_format, c.pixel_format);
    EXPECT_EQ(img->width, 37u);
    EXPECT_EQ(img->height, 23u);
    // The lossy row can demand 0 because opj_decompress reads the same file. Only the subsampled
    // row is given slack, since its chroma must also be enlarged and converted to RGB.
    EXPECT_LE(max_difference(img->pixels, testing::magick_rgba(back)), c.tolerance);
    testing::sweep_damaged(qv::test::read_bytes(file), 0xFF, false, c.name);
  }
}

TEST(DecodeJ2k, OtherBuffersAreDecodingErrors) {
  DecodeOptions o;
  // The hint names the decoder outright. Seven bytes cannot hold the 12-byte signature box that
  // opens a JP2 file, so that decoder has to report the failure itself.
  o.format_hint = std::uint8_t(ImageKind::Jpeg2000);
  const auto r = decode_bytes(Bytes{0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50, 0x20}, o);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().tag, ImageError::Tag::Decoding);
}

}  // namespace
}  // namespace tlib::image
