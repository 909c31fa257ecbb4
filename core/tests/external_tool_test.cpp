// The external tool path: ImageMagick argument lists, conversions through ImageMagick and cjpeg
// (checked with identify), awkward file names, our policy, and cancelling a running tool.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/convert.hpp"
#include "core/external_tool.hpp"
#include "env_guard.hpp"
#include "process_group_probe.hpp"
#include "qv/test_support.hpp"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using core::ConvOptions;
using Args = std::vector<std::string>;

ConvOptions options_for(std::string format, std::int32_t quality = 90) {
  ConvOptions o;
  o.format = std::move(format);
  o.quality = quality;
  return o;
}

// convert makes the sources and identify checks the results, so the tests need both.
bool have_imagemagick() { return qv::test::have_tool("convert") && qv::test::have_tool("identify"); }

// ImageMagick expands percent sequences in file names, so each one is doubled: "50% off.bmp" is
// passed as "50%% off.bmp[0]". The "[0]" limits the answer to the first frame, as the format would
// otherwise be printed once per frame.
std::string identify(const fs::path& p, const std::string& format) {
  std::string name;
  for (const char c : p.string()) name += c == '%' ? std::string("%%") : std::string(1, c);
  const auto r = qv::test::run({"identify", "-format", format, name + "[0]"});
  return r.ok() ? r.out : "identify failed: " + r.err;
}

// A failed assertion returns from this helper only. The caller goes on and fails later, for want
// of the file.
void make_png(const fs::path& p, const std::string& size = "64x48") {
  ASSERT_TRUE(qv::test::run({"convert", "-size", size, "gradient:red-blue", p.string()}).ok());
}

// Checks the start of the argument list, where order counts: for SVG, the background and density
// must come before the file name, since ImageMagick applies them while reading. The name is
// doubled and given "[0]" except for GIF and WEBP targets, which keep every frame. A resize mode
// beats the percentage.
TEST(ExternalToolArgs, LeadingPartFollowsFormatAndResize) {
  const fs::path src = "/data/50%.jpg";
  struct Case {
    const char* name;
    std::string format;
    std::string source_format;
    std::uint32_t mode;
    std::int32_t size;
    std::int32_t percent;
    Args expected;
  } cases[] = {
      {"PNG escapes % and takes frame 0", "PNG", "JPG", 0, 0, 0, {"/data/50%%.jpg[0]", "-auto-orient"}},
      {"GIF keeps every frame, path as is", "gif", "GIF", 0, 0, 0, {"/data/50%.jpg", "-auto-orient"}},
      {"WEBP keeps every frame", "WebP", "PNG", 0, 0, 0, {"/data/50%.jpg", "-auto-orient"}},
      {"fit width", "BMP", "PNG", 1, 800, 0, {"/data/50%%.jpg[0]", "-auto-orient", "-resize", "800x"}},
      {"fit height", "BMP", "PNG", 2, 600, 0, {"/data/50%%.jpg[0]", "-auto-orient", "-resize", "x600"}},
      {"percent when no mode", "BMP", "BMP", 0, 0, 50, {"/data/50%%.jpg[0]", "-auto-orient", "-resize", "50%"}},
      {"mode wins over percent", "BMP", "BMP", 1, 10, 50, {"/data/50%%.jpg[0]", "-auto-orient", "-resize", "10x"}},
      {"SVG with a width",
       "PNG",
       "svg",
       1,
       800,
       0,
       {"-background", "none", "-density", "800", "/data/50%%.jpg[0]", "-auto-orient", "-resize", "800x"}},
      {"SVG without resize", "PNG", "SVG", 0, 0, 0, {"-background", "none", "/data/50%%.jpg[0]", "-auto-orient"}},
  };
  for (const auto& c : cases) {
    ConvOptions o = options_for(c.format);
    o.resize_mode = c.mode;
    o.resize_size = c.size;
    EXPECT_EQ(core::magick_args(src, c.source_format, o, c.percent), c.expected) << c.name;
  }
  // A relative name starting with "-" reaches ImageMagick as an absolute path, never as an option.
  const Args relative = core::magick_args("-x.png", "PNG", options_for("BMP"), 0);
  // Fatal, because the next line reads the first element.
  ASSERT_FALSE(relative.empty());
  EXPECT_EQ(relative[0].front(), '/');
  // Every percent sign is doubled, even one that already stands in a pair, so "%%" becomes "%%%%".
  EXPECT_EQ(core::escape_percent("a%b%%c"), "a%%b%%%%c");
}

TEST(ExternalToolConvert, PngToBmpAndAvifThroughImageMagick) {
  if (!have_imagemagick()) GTEST_SKIP() << "ImageMagick missing";
  qv::test::TempDir dir;
  make_png(dir / "in.png");
  ASSERT_TRUE(core::convert_file(dir / "in.png", "PNG", options_for("BMP")));
  EXPECT_EQ(identify(dir / "in.bmp", "%m %w %h"), "BMP 64 48");
  ASSERT_TRUE(core::convert_file(dir / "in.png", "PNG", options_for("AVIF", 80)));
  EXPECT_EQ(identify(dir / "in.avif", "%w %h"), "64 48");
  const auto magic = qv::test::read_bytes(dir / "in.avif");
  // Guards the range read below, which ends at byte 12.
  ASSERT_GT(magic.size(), 12u);
  // An AVIF file starts with a box whose size takes bytes 0 to 3, followed by the type "ftyp" and
  // the major brand.
  EXPECT_EQ(std::string(magic.begin() + 4, magic.begin() + 12), "ftypavif");
  // The destination is never replaced.
  EXPECT_TRUE(core::convert_file(dir / "in.png", "PNG", options_for("BMP")));
  EXPECT_TRUE(fs::exists(dir / "in (1).bmp"));
}

TEST(ExternalToolConvert, ForcedJpegGoesThroughCjpegWithTheQuality) {
  if (!have_imagemagick() || !qv::test::have_tool("cjpeg")) GTEST_SKIP() << "ImageMagick or cjpeg missing";
  qv::test::TempDir dir;
  make_png(dir / "in.png");
  ConvOptions o = options_for("JPG", 85);
  // JPG has a built-in encoder, so the external route has to be forced.
  o.force_magick = true;
  o.resize_mode = core::RESIZE_TO_WIDTH;
  o.resize_size = 32;
  ASSERT_TRUE(core::convert_file(dir / "in.png", "PNG", o));
  // Width 32 is half of 64, so the height goes from 48 to 24. `%Q` reports the quality ImageMagick
  // estimates from the file, which shows that 85 reached cjpeg.
  EXPECT_EQ(identify(dir / "in.jpg", "%m %w %h %Q"), "JPEG 32 24 85");
}

// Targets that keep no transparency get white under it, as the built-in JPEG writer gives.
TEST(ExternalToolConvert, TransparencyBecomesWhiteOnTargetsWithoutAlpha) {
  if (!have_imagemagick() || !qv::test::have_tool("cjpeg")) GTEST_SKIP() << "ImageMagick or cjpeg missing";
  qv::test::TempDir dir;
  // The rectangle covers columns 0 to 7 of 16 in blue. The other half stays fully transparent, and
  // its colour in the output shows what was put under it.
  ASSERT_TRUE(qv::test::run({"convert", "-size", "16x16", "xc:none", "-fill", "blue", "-draw", "rectangle 0,0 7,15",
                             "PNG32:" + (dir / "in.png").string()}).ok());
  struct Case {
    const char* format;
    bool forced;
    const char* output;
  } cases[] = {{"JPG", true, "in.jpg"}, {"BMP3", false, "in.bmp3"}, {"PPM", false, "in.ppm"}};
  for (const auto& c : cases) {
    // JPG must be forced onto the external route, while the other two targets are converted
    // without forcing.
    ConvOptions o = options_for(c.format);
    o.force_magick = c.forced;
    ASSERT_TRUE(core::convert_file(dir / "in.png", "PNG", o)) << c.format;
    // The transparent right half, and the blue left half.
    EXPECT_EQ(identify(dir / c.output, "%[fx:p{12,8}.r>0.95 && p{12,8}.g>0.95 && p{12,8}.b>0.95]"), "1") << c.format;
    // Both sample points lie well inside their halves, and the bounds are loose, so that JPEG loss
    // near the edge does not matter.
    EXPECT_EQ(identify(dir / c.output, "%[fx:p{3,8}.r<0.1 && p{3,8}.b>0.9]"), "1") << c.format;
  }
}

TEST(ExternalToolConvert, AwkwardFileNamesConvert) {
  if (!have_imagemagick()) GTEST_SKIP() << "ImageMagick missing";
  qv::test::TempDir dir;
  // Each name holds something ImageMagick could read as syntax: a percent sequence, a frame
  // selection in brackets, a leading dash as an option, or a colon after a format prefix. Double
  // spaces would break if the command were split on blanks.
  const char* names[] = {"50% off", "two  spaces", "[1] bracket", "-leading", "a[0]", "%d frame", "colon:x"};
  for (const char* n : names) {
    const fs::path src = dir / (std::string(n) + ".png");
    // Made under a plain name: the generator itself would read "%d" in its output name.
    ASSERT_TRUE(qv::test::run({"convert", "-size", "20x10", "xc:green", (dir / "plain.png").string()}).ok()) << n;
    // Renaming bypasses ImageMagick, so the awkward name is on disk exactly as listed.
    fs::rename(dir / "plain.png", src);
    // BMP goes through ImageMagick, while GIF has a built-in encoder.
    for (const char* format : {"BMP", "GIF"}) {
      EXPECT_TRUE(core::convert_file(src, "PNG", options_for(format))) << n << " to " << format;
      const fs::path out = dir / (std::string(n) + "." + (format[0] == 'B' ? "bmp" : "gif"));
      EXPECT_EQ(identify(out, "%w %h"), "20 10") << out;
    }
  }
}

TEST(ExternalToolConvert, ForcedSvgRendersUnderOurPolicy) {
  if (!have_imagemagick()) GTEST_SKIP() << "ImageMagick missing";
  qv::test::TempDir dir;
  // The drawing is 40x30 with only the left half filled. At width 80 the red part ends at column
  // 40, so the pixel at 70,30 lies in the empty half and must have alpha 0.
  qv::test::write_bytes(dir / "shape.svg", std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="30"><rect width="20" height="30" fill="red"/></svg>)"));
  ConvOptions o = options_for("PNG");
  o.force_magick = true;
  o.resize_mode = core::RESIZE_TO_WIDTH;
  o.resize_size = 80;
  ASSERT_TRUE(core::convert_file(dir / "shape.svg", "SVG", o));
  EXPECT_EQ(identify(dir / "shape.png", "%w"), "80");
  // Transparent where nothing was drawn.
  EXPECT_EQ(identify(dir / "shape.png", "%[fx:int(255*p{70,30}.a)]"), "0");
}

TEST(ExternalToolConvert, DecodeFallbackReadsWhatTheImageLayerCannot) {
  if (!have_imagemagick()) GTEST_SKIP() << "ImageMagick missing";
  qv::test::TempDir dir;
  ASSERT_TRUE(qv::test::run({"convert", "-size", "12x9", "xc:blue", (dir / "in.xpm").string()}).ok());
  // The result is written into the folder given as the second argument, under a fixed name, and
  // its path is returned.
  const auto png = core::magick_decode_png(dir / "in.xpm", dir.path());
  ASSERT_TRUE(png.has_value());
  EXPECT_EQ(*png, dir / "decoded.png");
  EXPECT_EQ(identify(*png, "%m %w %h"), "PNG 12 9");
  // decoded.png still exists from the first call, so a leftover result must not be taken for
  // success.
  EXPECT_FALSE(core::magick_decode_png(dir / "missing.xpm", dir.path()).has_value());
}

// Reads a little-endian 32-bit field of a file.
std::int64_t le32_at(const fs::path& p, std::size_t off) {
  const auto b = qv::test::read_bytes(p);
  // A file too short for the field gives -1, which matches neither expected size.
  if (b.size() < off + 4) return -1;
  // The top byte is made unsigned before the shift, as it could overflow an int. The final cast
  // restores the sign: the bytes FC FF FF FF give -4.
  return static_cast<std::int32_t>(b[off] | b[off + 1] << 8 | b[off + 2] << 16 | static_cast<std::uint32_t>(b[off + 3]) << 24);
}

TEST(ExternalToolConvert, WideImagesPassUnderOurPolicy) {
  if (!have_imagemagick() || !qv::test::have_tool("ppmmake")) GTEST_SKIP() << "ImageMagick or netpbm missing";
  qv::test::TempDir dir;
  // Made by netpbm: the system's ImageMagick policy refuses sides above 16384 on its own.
  const auto ppm = qv::test::run({"ppmmake", "red", "20000", "4"});
  ASSERT_TRUE(ppm.ok());
  // A width of 20000 is above the system limit of 16384, so the conversion can only succeed if our
  // own policy replaces that limit.
  qv::test::write_bytes(dir / "wide.ppm", ppm.out);
  ASSERT_TRUE(core::convert_file(dir / "wide.ppm", "PNM", options_for("BMP")));
  // In a BMP file the width is at offset 18 and the height at 22. The height is negative when rows
  // are stored from the top down, hence the absolute value below.
  EXPECT_EQ(le32_at(dir / "wide.bmp", 18), 20000);
  EXPECT_EQ(std::abs(le32_at(dir / "wide.bmp", 22)), 4);
}

// Needs no ImageMagick, since a shell script takes its place.
TEST(ExternalToolConvert, CancelEndsTheToolAndLeavesNothing) {
  qv::test::TempDir dir;
  fs::create_directories(dir / "bin");
  fs::create_directories(dir / "src");
  // A slow stand-in for ImageMagick that starts helpers of its own, found first on PATH.
  const std::string script = "#!/bin/sh\necho $$ > \"" + (dir / "pgid").string() +
                             "\"\nsleep 30 &\nsleep 30 &\nfor a; do out=$a; done\n: > \"$out\"\nwait\n";
  // The script records its process id, starts two helpers, creates its last argument as a partial
  // output file and waits. Cancelling therefore has to end the helpers as well as the script, and
  // remove that file.
  qv::test::write_bytes(dir / "bin" / "magick", script);
  fs::permissions(dir / "bin" / "magick", fs::perms::owner_all);
  // Put in front of the old PATH and not in place of it, because the script itself still needs
  // `sleep`.
  core_test::EnvGuard path("PATH", (dir / "bin").string() + ":" + std::getenv("PATH"));
  qv::test::write_bytes(dir / "src" / "in.png", std::string("not really"));

  core::CANCEL_REQUESTED.store(0);
  std::thread stop([&] {
    // Waits up to 1000 x 5 ms = 5 s for the script to start, then 50 ms more for its helpers. The
    // flag is set even if the script never shows up.
    for (int i = 0; i < 1000 && !fs::exists(dir / "pgid"); ++i) std::this_thread::sleep_for(5ms);
    std::this_thread::sleep_for(50ms);
    core::CANCEL_REQUESTED.store(1);
  });
  const auto started = std::chrono::steady_clock::now();
  const bool ok = core::convert_file(dir / "src" / "in.png", "PNG", options_for("BMP")).has_value();
  const auto stopped = std::chrono::steady_clock::now();
  // Joined before any assertion, since a fatal one would destroy a joinable thread and end the
  // process. Clearing the flag only afterwards makes sure that the thread cannot set it again.
  stop.join();
  core::CANCEL_REQUESTED.store(0);

  EXPECT_FALSE(ok);
  // The helpers sleep for 30 s, so returning within 5 s shows that the tool was stopped and not
  // waited for.
  EXPECT_LT(stopped - started, 5s);
  const long pgid = platform::test::read_number(dir / "pgid");
  // Without a real group number the check below would not look at the tool's processes.
  ASSERT_GT(pgid, 1);
  EXPECT_TRUE(platform::test::group_gone_within(pgid, 100ms)) << "processes of the tool's group are still alive";
  // Only the source is left beside it.
  std::vector<fs::path> left;
  for (const auto& e : fs::directory_iterator(dir / "src")) left.push_back(e.path().filename());
  EXPECT_EQ(left, std::vector<fs::path>{"in.png"});
}

}  // namespace
