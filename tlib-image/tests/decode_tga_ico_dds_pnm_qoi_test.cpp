// TGA, ICO, DDS, PNM and QOI decoding against ImageMagick (and qoiconv for QOI), with a sweep
// of damaged copies of every fixture.
#include <gtest/gtest.h>

#include "image_test_support.hpp"
#include "kinds_sweep.hpp"

namespace tlib::image {
namespace {

namespace fs = std::filesystem;
using testing::clear_transparent;
using testing::make_ramp_png;
using testing::max_difference;
using testing::must_run;

// Checks the decoders for TGA, ICO, DDS, PNM and QOI against files written by other tools. Each
// KindCase describes one ImageMagick conversion of a common ramp image and the result expected
// from decode_bytes, which is then compared with ImageMagick's own reading of the same file. Icon
// masks and QOI need other writers and have their own tests. Every fixture that decodes is
// afterwards passed to sweep_damaged, while the last test uses bare headers to check that size
// limits are applied before pixel data is missed.
struct KindCase {
  const char* name;
  std::vector<std::string> args;  // between the source and the output
  std::string output;             // "FORMAT:name"
  ImageKind kind;
  std::string pixel_format;
  int tolerance;
  std::string oracle_suffix = {};  // e.g. "[2]" for one entry of an icon
};

TEST(DecodeKinds, MatchImageMagick) {
  qv::test::TempDir dir;
  const fs::path src = make_ramp_png(dir, true);
  // Tolerance 0 is for layouts that keep 8-bit samples exactly, 1 for the rounding of 16-bit
  // samples, and 2 for block-compressed DDS, where decoders may interpolate colours slightly
  // differently. The icon suffixes select the 37 and 256 pixel entries, the largest of their
  // lists, since that is the one the decoder is expected to return.
  const std::vector<KindCase> cases = {
      {"tga 32-bit", {}, "TGA:t32.tga", ImageKind::Tga, "RGBA32", 0},
      {"tga 24-bit rle", {"-alpha", "off", "-compress", "RLE"}, "TGA:t24.tga", ImageKind::Tga, "RGB24", 0},
      {"tga grey", {"-alpha", "off", "-colorspace", "Gray"}, "TGA:tg.tga", ImageKind::Tga, "Gray8", 0},
      {"tga colour map", {"-alpha", "off", "-colors", "50", "-type", "Palette"}, "TGA:tp.tga", ImageKind::Tga, "RGB24", 0},
      {"ico 32-bit dib", {"-define", "icon:auto-resize=16,32,37"}, "ICO:i.ico", ImageKind::Ico, "RGBA32", 0, "[2]"},
      {"ico png entry", {"-resize", "256x256!", "-define", "icon:auto-resize=256,16"}, "ICO:ip.ico", ImageKind::Ico,
       "RGBA32", 0, "[0]"},
      {"dds none", {"-define", "dds:compression=none", "-define", "dds:mipmaps=0"}, "DDS:n.dds", ImageKind::Dds,
       "RGBA32", 0},
      {"dds none rgb", {"-alpha", "off", "-define", "dds:compression=none", "-define", "dds:mipmaps=0"}, "DDS:nr.dds",
       ImageKind::Dds, "RGB24", 0},
      {"dds dxt1", {"-alpha", "off", "-define", "dds:compression=dxt1", "-define", "dds:mipmaps=0"}, "DDS:d1.dds",
       ImageKind::Dds, "RGBA32", 2},
      {"dds dxt5", {"-define", "dds:compression=dxt5"}, "DDS:d5.dds", ImageKind::Dds, "RGBA32", 2},
      {"pbm plain", {"-alpha", "off", "-monochrome", "-compress", "none"}, "PBM:p1.pbm", ImageKind::Pnm, "Gray8", 0},
      {"pgm plain", {"-alpha", "off", "-colorspace", "Gray", "-compress", "none"}, "PGM:p2.pgm", ImageKind::Pnm,
       "Gray8", 0},
      {"ppm plain", {"-alpha", "off", "-compress", "none"}, "PPM:p3.ppm", ImageKind::Pnm, "RGB24", 0},
      {"pbm raw", {"-alpha", "off", "-monochrome"}, "PBM:p4.pbm", ImageKind::Pnm, "Gray8", 0},
      {"pgm raw 16-bit", {"-alpha", "off", "-colorspace", "Gray", "-depth", "16"}, "PGM:p5.pgm", ImageKind::Pnm,
       "Gray16", 1},
      {"ppm raw", {"-alpha", "off"}, "PPM:p6.ppm", ImageKind::Pnm, "RGB24", 0},
      {"ppm raw 16-bit", {"-alpha", "off", "-depth", "16"}, "PPM:p6w.ppm", ImageKind::Pnm, "RGB48", 1},
      {"pam rgba", {}, "PAM:p7.pam", ImageKind::Pnm, "RGBA32", 0},
      {"pam grey alpha", {"-colorspace", "Gray"}, "PAM:p7g.pam", ImageKind::Pnm, "GrayA16", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Splits "TGA:t32.tga" into a format prefix and a file name. The prefix, colon included, is
    // later put in front of the full path so that ImageMagick writes that format.
    const auto colon = c.output.find(':');
    const fs::path file = dir / c.output.substr(colon + 1);
    std::vector<std::string> argv = {"convert", src.string()};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    argv.push_back(c.output.substr(0, colon + 1) + file.string());
    must_run(argv);
    const Bytes bytes = qv::test::read_bytes(file);
    DecodeOptions o;
    // TGA has no signature at its start to detect, so its kind has to be named. The other kinds
    // must be recognised from their bytes.
    const std::uint8_t hint = c.kind == ImageKind::Tga ? std::uint8_t(ImageKind::Tga) : 0xFF;
    o.format_hint = hint;
    auto img = decode_bytes(bytes, o);
    ASSERT_TRUE(img.has_value()) << testing::describe(img);
    EXPECT_EQ(img->kind, std::uint8_t(c.kind));
    EXPECT_EQ(img->pixel_format, c.pixel_format);
    // ImageMagick leaves bottom-up TGA rows as stored unless asked to orient them.
    Bytes expected = testing::magick_rgba(file.string() + c.oracle_suffix, {"-auto-orient"});
    // An index is always given because identify prints one size per image, and a file with
    // several, such as a DDS with mipmaps, would run them together.
    EXPECT_EQ(must_run({"identify", "-format", "%wx%h", file.string() + (c.oracle_suffix.empty() ? "[0]" : c.oracle_suffix)}),
              std::to_string(img->width) + "x" + std::to_string(img->height));
    // Decoders may keep different colours under zero alpha. Both sides get the same treatment
    // before the comparison, so only visible pixels matter.
    clear_transparent(expected);
    clear_transparent(img->pixels);
    EXPECT_LE(max_difference(img->pixels, expected), c.tolerance);
    testing::sweep_damaged(bytes, hint, false, c.name);
  }
}

TEST(DecodeKinds, IcoAndMaskMakesPixelsTransparent) {
  qv::test::TempDir dir;
  const fs::path ppm = dir / "i.ppm", mask = dir / "m.pgm", ico = dir / "m.ico";
  must_run({"convert", "-size", "20x12", "xc:orange", "-fill", "navy", "-draw", "rectangle 3,2 9,8", ppm.string()});
  // ppmtowinicon's AND mask: white in the PGM means opaque.
  must_run({"convert", "-size", "20x12", "xc:white", "-fill", "black", "-draw", "rectangle 0,0 4,11", mask.string()});
  // The tool writes the icon to standard output, which must_run returns and this line saves.
  qv::test::write_bytes(ico, must_run({"ppmtowinicon", "-andpgms", ppm.string(), mask.string()}));
  auto img = decode_bytes(qv::test::read_bytes(ico), DecodeOptions{});
  ASSERT_TRUE(img.has_value()) << testing::describe(img);
  ASSERT_EQ(img->width, 20u);
  // Byte 3 is the alpha of pixel (0, 0), in the strip of columns 0 to 4. The next two checks use
  // (12, 5), clear of both the strip and the rectangle, and (6, 5), inside the navy rectangle but
  // right of the strip; navy has a blue value of 128.
  EXPECT_EQ(img->pixels[3], 0);                         // inside the masked strip
  EXPECT_EQ(img->pixels[(5 * 20 + 12) * 4 + 3], 255);   // outside it
  EXPECT_EQ(img->pixels[(5 * 20 + 6) * 4 + 2], 128);    // navy survives the palette round trip
  testing::sweep_damaged(qv::test::read_bytes(ico), 0xFF, false, "and mask");
}

TEST(DecodeKinds, QoiMatchesQoiconv) {
  qv::test::TempDir dir;
  const fs::path src = make_ramp_png(dir, true);
  const fs::path rgb = dir / "rgb.png";
  // "PNG24:" forces a file without an alpha channel, so the loop covers sources with and without
  // one.
  must_run({"convert", src.string(), "-alpha", "off", "PNG24:" + rgb.string()});
  for (const fs::path& input : {src, rgb}) {
    SCOPED_TRACE(input.filename().string());
    const fs::path qoi = dir / "t.qoi", back = dir / "back.png";
    must_run({"qoiconv", input.string(), qoi.string()});
    // qoiconv also converts its own file back, which makes the reference independent of the
    // decoder under test. QOI is lossless, so the pixels must match exactly.
    must_run({"qoiconv", qoi.string(), back.string()});
    const Bytes bytes = qv::test::read_bytes(qoi);
    auto img = decode_bytes(bytes, DecodeOptions{});
    ASSERT_TRUE(img.has_value()) << testing::describe(img);
    EXPECT_EQ(img->kind, std::uint8_t(ImageKind::Qoi));
    EXPECT_EQ(img->compression, SourceCompression::Lossless);
    EXPECT_EQ(img->pixels, testing::magick_rgba(back));
    testing::sweep_damaged(bytes, 0xFF, false, "qoi");
  }
}

TEST(DecodeKinds, HeaderSizesMeetTheLimitsFirst) {
  // Each claims 40000 x 10 in its header and carries no pixels at all.
  const std::string pgm = "P5\n40000 10\n255\n";
  // QOI stores its sizes with the high byte first: 0x9C40 is 40000, followed by a height of 10 and
  // four channels.
  Bytes qoi = {'q', 'o', 'i', 'f', 0, 0, 0x9C, 0x40, 0, 0, 0, 10, 4, 0};
  qoi.resize(qoi.size() + 8, 0);
  Bytes dds(128, 0);
  const auto put = [&](std::size_t at, std::uint32_t v) {
    // DDS fields are little-endian, the opposite of the QOI header above.
    for (int i = 0; i < 4; ++i) dds[at + i] = std::uint8_t(v >> (8 * i));
  };
  dds[0] = 'D', dds[1] = 'D', dds[2] = 'S', dds[3] = ' ';
  // The header size of 124 is at offset 4, the height at 12 comes before the width at 16, and 88
  // holds the 32 bits per pixel.
  put(4, 124), put(12, 10), put(16, 40000), put(80, 0x40), put(88, 32);
  for (const Bytes& b : {Bytes(pgm.begin(), pgm.end()), qoi, dds}) {
    const auto r = decode_bytes(b, DecodeOptions{});
    ASSERT_FALSE(r.has_value());
    // A decoder that went for the pixels first would report damaged data instead, or allocate for
    // a size it must refuse.
    EXPECT_EQ(r.error().tag, ImageError::Tag::Limits);
    EXPECT_EQ(r.error().width, 40000u);
    EXPECT_EQ(r.error().height, 10u);
  }
}

}  // namespace
}  // namespace tlib::image
