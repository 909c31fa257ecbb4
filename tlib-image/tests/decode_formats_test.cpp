// BMP, GIF, WebP and TIFF decoding against ImageMagick's (and dwebp's) reading of the same files.
#include <gtest/gtest.h>

#include "image_test_support.hpp"

namespace tlib::image {
namespace {

namespace fs = std::filesystem;
using testing::clear_transparent;
using testing::make_ramp_png;
using testing::max_difference;
using testing::must_run;

// One row of the table: what to pass to convert, which file to write and what the decoder must
// report for it. The pixel_format describes the layout held in the file, while the pixels compared
// later are RGBA whatever it says.
struct FormatCase {
  const char* name;
  std::vector<std::string> convert_args;  // between the source and the output
  const char* output;                     // "FORMAT:name" or a plain name
  std::string pixel_format;
  int tolerance;
};

// The oracle reads the encoded file and not the source ramp, so colours lost to options such as
// -monochrome or -colors 12 do not count as differences.
TEST(DecodeFormats, MatchImageMagick) {
  qv::test::TempDir dir;
  const fs::path src = make_ramp_png(dir, true);
  const std::vector<FormatCase> cases = {
      {"bmp 24-bit", {"-alpha", "off"}, "BMP3:b24.bmp", "RGB24", 0},
      {"bmp 32-bit alpha masks", {}, "BMP:b32.bmp", "RGBA32", 0},
      {"bmp 32-bit BI_RGB alpha", {"-define", "bmp3:alpha=true"}, "BMP3:b32rgb.bmp", "RGBA32", 0},
      {"bmp 8-bit palette", {"-alpha", "off", "-colors", "200", "-type", "Palette"}, "BMP3:b8.bmp", "RGB24", 0},
      {"bmp 8-bit RLE", {"-alpha", "off", "-colors", "40", "-compress", "RLE"}, "BMP3:rle8.bmp", "RGB24", 0},
      {"bmp 4-bit", {"-alpha", "off", "-colors", "12", "-type", "Palette", "-depth", "4"}, "BMP3:b4.bmp", "RGB24", 0},
      {"bmp 1-bit", {"-alpha", "off", "-monochrome"}, "BMP3:b1.bmp", "RGB24", 0},
      {"bmp 16-bit 565", {"-alpha", "off", "-define", "bmp:subtype=RGB565"}, "BMP:b16.bmp", "RGB24", 1},
      {"gif", {"-colors", "64"}, "g.gif", "RGBA32", 0},
      {"tiff rgba lzw", {"-compress", "lzw"}, "t.tif", "RGBA32", 0},
      {"tiff rgb 16-bit", {"-alpha", "off", "-depth", "16"}, "t16.tif", "RGB48", 1},
      {"tiff grey", {"-alpha", "off", "-colorspace", "Gray"}, "tg.tif", "Gray8", 0},
      {"tiff palette", {"-alpha", "off", "-colors", "50", "-type", "Palette"}, "tp.tif", "RGB24", 1},
      {"tiff tiled", {"-alpha", "off", "-define", "tiff:tile-geometry=16x16"}, "tt.tif", "RGB24", 0},
      {"tiff planar", {"-interlace", "plane"}, "tpl.tif", "RGBA32", 1},
      {"tiff min-is-white", {"-alpha", "off", "-colorspace", "Gray", "-define", "tiff:photometric=min-is-white"},
       "tw.tif", "Gray8", 0},
      {"tiff float", {"-alpha", "off", "-depth", "32", "-define", "quantum:format=floating-point"}, "tf.tif",
       "RGB96F", 1},
      {"tiff jpeg ycbcr", {"-alpha", "off", "-compress", "jpeg", "-quality", "95"}, "tj.tif", "RGB24", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> argv = {"convert", src.string()};
    argv.insert(argv.end(), c.convert_args.begin(), c.convert_args.end());
    const std::string out_arg = (dir / "").string();
    std::string target = c.output;
    // The format prefix has to stay in front of the whole path for convert, but must not be part
    // of the path that is decoded. "BMP3:b24.bmp" has its colon at 4, giving the prefix "BMP3:"
    // and the file b24.bmp inside dir; "g.gif" has no colon and is used as it stands.
    const auto colon = target.find(':');
    const fs::path file = dir / (colon == std::string::npos ? target : target.substr(colon + 1));
    argv.push_back(colon == std::string::npos ? file.string() : target.substr(0, colon + 1) + file.string());
    must_run(argv);
    auto img = load_image(file, DecodeOptions{});
    // A failed ASSERT leaves the test function, so the rows after it do not run; a failed EXPECT
    // lets the loop go on.
    ASSERT_TRUE(img.has_value()) << testing::describe(img);
    EXPECT_EQ(img->width, 37u);
    EXPECT_EQ(img->height, 23u);
    EXPECT_EQ(img->pixel_format, c.pixel_format);
    // Both sides are copies that pass through clear_transparent first, so colour hidden under
    // transparent pixels does not decide the result.
    Bytes ours = img->pixels, theirs = testing::magick_rgba(file);
    clear_transparent(ours);
    clear_transparent(theirs);
    EXPECT_LE(max_difference(ours, theirs), c.tolerance);
  }
}

TEST(DecodeFormats, BmpFourthByteAllZeroIsOpaque) {
  // 2 x 2, 32-bit BI_RGB, bottom-up, fourth bytes all zero.
  Bytes bmp = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 32, 0};
  // The 30 bytes above end with the bit depth; the zeros added up to 54 include the compression
  // field, where 0 means BI_RGB. Pixel data then starts at 54, as the header says, and ends at 70.
  bmp.resize(54, 0);
  const Bytes px = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 0};
  bmp.insert(bmp.end(), px.begin(), px.end());
  auto img = decode_bytes(bmp, DecodeOptions{});
  ASSERT_TRUE(img.has_value()) << testing::describe(img);
  // With no alpha in use the image is reported as RGB24, although each pixel takes 32 bits in the
  // file.
  EXPECT_EQ(img->pixel_format, "RGB24");
  // Bottom row first in the file; BGR order.
  EXPECT_EQ(img->pixels, (Bytes{9, 8, 7, 255, 12, 11, 10, 255, 3, 2, 1, 255, 6, 5, 4, 255}));
  // One non-zero fourth byte: all of them become alpha.
  bmp[54 + 3] = 77;
  img = decode_bytes(bmp, DecodeOptions{});
  ASSERT_TRUE(img.has_value());
  EXPECT_EQ(img->pixel_format, "RGBA32");
  // The changed byte belongs to the first pixel in the file, which is the bottom left one, so it
  // comes out as the alpha of output pixel 2. The top left pixel still has 0 there, which now
  // means transparent instead of opaque.
  EXPECT_EQ(img->pixels[8 + 3], 77);
  EXPECT_EQ(img->pixels[3], 0);
  // Truncated pixel data is refused, not read past.
  bmp.resize(bmp.size() - 3);
  EXPECT_FALSE(decode_bytes(bmp, DecodeOptions{}).has_value());
}

TEST(DecodeFormats, GifAnimationAndFirstFrame) {
  qv::test::TempDir dir;
  const fs::path one = dir / "one.gif", two = dir / "two.gif";
  must_run({"convert", "-size", "10x8", "xc:red", one.string()});
  must_run({"convert", "-delay", "10", "-size", "10x8", "xc:red", "xc:blue", two.string()});
  auto a = load_image(one, DecodeOptions{});
  auto b = load_image(two, DecodeOptions{});
  // Both results must hold an image before either is dereferenced below.
  ASSERT_TRUE(a.has_value() && b.has_value());
  EXPECT_FALSE(a->animated);
  EXPECT_TRUE(b->animated);
  EXPECT_EQ(b->pixels, a->pixels);  // the first frame, red
  EXPECT_EQ(b->compression, SourceCompression::Lossless);
}

TEST(DecodeFormats, WebpStillsAndAnimation) {
  qv::test::TempDir dir;
  const fs::path src = make_ramp_png(dir, true);
  const fs::path lossless = dir / "l.webp", lossy = dir / "q.webp", pam = dir / "l.pam";
  // The -exact switch keeps the colours under transparent pixels, which cwebp may otherwise
  // change.
  must_run({"cwebp", "-quiet", "-lossless", "-exact", src.string(), "-o", lossless.string()});
  must_run({"cwebp", "-quiet", "-q", "80", src.string(), "-o", lossy.string()});
  struct Case {
    fs::path file;
    SourceCompression compression;
  };
  for (const Case& c : {Case{lossless, SourceCompression::Lossless}, Case{lossy, SourceCompression::Lossy}}) {
    SCOPED_TRACE(c.file.filename().string());
    auto img = load_image(c.file, DecodeOptions{});
    ASSERT_TRUE(img.has_value()) << testing::describe(img);
    EXPECT_EQ(img->compression, c.compression);
    EXPECT_EQ(img->pixel_format, "RGBA32");
    EXPECT_FALSE(img->animated);
    // dwebp decodes the same file, so even the lossy case can ask for a difference of 0: the
    // encoder's loss is on both sides. The PAM file is overwritten on each pass.
    must_run({"dwebp", "-quiet", c.file.string(), "-pam", "-o", pam.string()});
    EXPECT_EQ(max_difference(img->pixels, testing::magick_rgba(pam)), 0);
  }
  const fs::path red = dir / "red.png", blue = dir / "blue.png", anim = dir / "a.webp";
  must_run({"convert", "-size", "6x5", "xc:red", red.string()});
  must_run({"convert", "-size", "6x5", "xc:blue", blue.string()});
  must_run({"img2webp", "-lossless", red.string(), blue.string(), "-o", anim.string()});
  auto a = load_image(anim, DecodeOptions{});
  ASSERT_TRUE(a.has_value()) << testing::describe(a);
  EXPECT_TRUE(a->animated);
  EXPECT_EQ(a->width, 6u);
  // Red was given to img2webp first, so red pixels show that the first frame was returned and not
  // the blue one.
  EXPECT_EQ(std::vector<std::uint8_t>(a->pixels.begin(), a->pixels.begin() + 4), (Bytes{255, 0, 0, 255}));
}

TEST(DecodeFormats, TiffOrientationsMatchAutoOrient) {
  qv::test::TempDir dir;
  const fs::path base = dir / "base.tif";
  // Four different corners on a 12 x 7 canvas make each of the eight orientations give a distinct
  // picture.
  must_run({"convert", "-size", "12x7", "xc:", "-sparse-color", "bilinear", "0,0 red 11,0 yellow 0,6 blue 11,6 lime",
            "-depth", "8", "-compress", "none", base.string()});
  // JPEG-in-TIFF goes through libtiff's RGBA reader, which must not flip anything itself.
  const fs::path jpeg_base = dir / "base-jpeg.tif";
  must_run({"convert", base.string(), "-compress", "jpeg", "-quality", "98", jpeg_base.string()});
  for (int o = 1; o <= 8; ++o) {
    SCOPED_TRACE("orientation " + std::to_string(o));
    const fs::path plain = dir / ("o" + std::to_string(o) + ".tif"), jpeg = dir / ("o" + std::to_string(o) + "j.tif");
    // exiftool rewrites its file in place, so each orientation starts from a fresh copy of the
    // untagged base.
    fs::copy_file(base, plain);
    fs::copy_file(jpeg_base, jpeg);
    for (const fs::path& file : {plain, jpeg}) {
      must_run({"exiftool", "-q", "-overwrite_original", "-n", "-IFD0:Orientation=" + std::to_string(o),
                file.string()});
    }
    // ImageMagick reads JPEG-in-TIFF through that same flipping reader, so both take the plain file's oracle.
    const Bytes upright = testing::magick_rgba(plain, {"-auto-orient"});
    auto img = load_image(plain, DecodeOptions{});
    ASSERT_TRUE(img.has_value()) << testing::describe(img);
    // Orientations 5 to 8 swap the axes, so 12 x 7 comes out 7 pixels wide.
    EXPECT_EQ(img->width, o >= 5 ? 7u : 12u);
    EXPECT_EQ(max_difference(img->pixels, upright), 0);
    EXPECT_EQ(img->compression, SourceCompression::Unknown);
    auto lossy = load_image(jpeg, DecodeOptions{});
    ASSERT_TRUE(lossy.has_value()) << testing::describe(lossy);
    // The JPEG copy is held against uncompressed pixels, so some loss is allowed for. A wrong turn
    // still fails: red in yellow's corner is off by 255 in green. The PSNR floor keeps small
    // errors from spreading over the whole picture.
    EXPECT_LE(max_difference(lossy->pixels, upright), 40);
    EXPECT_GE(testing::psnr(lossy->pixels, upright), 30.0);
  }
}

TEST(DecodeFormats, CorruptTiffKeepsTheDecodersError) {
  qv::test::TempDir dir;
  const fs::path file = dir / "t.tif";
  must_run({"convert", "-size", "40x40", "xc:red", "-compress", "lzw", file.string()});
  Bytes b = qv::test::read_bytes(file);
  // Only the first third of the bytes is kept. The error must carry some text, but its wording is
  // left open.
  b.resize(b.size() / 3);
  auto r = decode_bytes(b, DecodeOptions{});
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().tag, ImageError::Tag::Decoding);
  EXPECT_FALSE(r.error().message.empty());
}

}  // namespace
}  // namespace tlib::image
