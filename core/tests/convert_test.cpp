/*
 * Converts real files in a temporary directory and checks what lands on disk with identify,
 * exiftool or the raw bytes, then checks the choice of encoder and decode options with tables. The
 * fixture points TMPDIR into the test's own directory, so the work root belongs to one test and
 * can be checked for leftovers after success, failure or cancel. The cancel flag is shared by the
 * process, so the fixture clears it before and after each of its tests. Most sources are made by
 * ImageMagick, and the fixture's tests are skipped without it.
 */
#include "core/convert.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <functional>

#include "core/work_dir.hpp"
#include "env_guard.hpp"
#include "image_oracle.hpp"
#include "qv/test_support.hpp"
#include "unprivileged.hpp"

namespace fs = std::filesystem;
using tlib::image::EncodeTag;

namespace {

// Counts direct entries only. The error code overload yields an end iterator when the directory
// cannot be opened, so a missing directory counts as 0 instead of throwing.
std::size_t entries_in(const fs::path& dir) {
  std::error_code ec;
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir, ec), fs::directory_iterator()));
}

// Searches the whole tree, the redirected temporary root included. The work root itself does not
// match, because its name lacks the leading tilde.
bool any_temp_copy(const fs::path& dir) {
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.path().filename().string().starts_with("~Quorvantix-")) return true;
  return false;
}

// A failure comes back as text and not as an exception, so the comparison in the caller fails and
// prints the reason.
std::string identify(const fs::path& p, const std::string& format = "%m %wx%h") {
  auto r = qv::test::run({"identify", "-format", format, p.string()});
  return r.ok() ? r.out : "identify failed: " + r.err;
}

class ConvertTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!qv::test::have_tool("convert")) GTEST_SKIP() << "ImageMagick missing";
    fs::create_directories(tmp);
    // Mode 01777 is that of a usual /tmp. It is set by chmod because the umask would strip bits
    // from a mode given at creation, and the unprivileged run needs to write here under another
    // user.
    chmod(tmp.c_str(), 01777);
    // Other users must be able to pass through this directory to reach the source and the
    // destination folders in the unprivileged test.
    chmod(dir.path().c_str(), 0755);
    env_ = std::make_unique<core_test::EnvGuard>("TMPDIR", tmp.string());
    core::CANCEL_REQUESTED.store(0);
  }
  // Also covers a test that leaves the flag set, as the cancel test does.
  void TearDown() override { core::CANCEL_REQUESTED.store(0); }

  // The assertion here ends only this helper, not the calling test, which then goes on without its
  // source file.
  void magick(std::vector<std::string> args) {
    args.insert(args.begin(), "convert");
    auto r = qv::test::run(args);
    ASSERT_TRUE(r.ok()) << r.err;
  }
  // The name carries the effective user id, so a run under another user has a work root of its
  // own.
  fs::path work_root() const { return tmp / ("Quorvantix-" + std::to_string(geteuid())); }
  core::ConvOptions options(std::string format) const {
    core::ConvOptions o;
    o.format = std::move(format);
    o.quality = 90;
    return o;
  }

  // The order of these members matters: `tmp` is built from `dir`, and `env_`, declared last, is
  // destroyed first, while the directory it names still exists.
  qv::test::TempDir dir;
  fs::path tmp = dir / "tmp";
  std::unique_ptr<core_test::EnvGuard> env_;
};

TEST_F(ConvertTest, LargeJpegToPngInSubfolderWithResize) {
  const fs::path src = dir / "name.jpg";
  magick({"-size", "4000x3000", "gradient:yellow-navy", "-quality", "90", src.string()});
  core::ConvOptions o = options("PNG");
  o.subfolder = "Converted";
  o.resize_mode = core::RESIZE_TO_WIDTH;
  // 4000x3000 scaled to a width of 1000 gives a height of 3000 * 1000 / 4000 = 750.
  o.resize_size = 1000;
  ASSERT_TRUE(core::convert_file(src, "JPG", o));
  EXPECT_EQ(identify(dir / "Converted" / "name.png"), "PNG 1000x750");
  // The same conversion again finds name.png taken and must pick "name (1).png", leaving two files
  // in the subfolder.
  ASSERT_TRUE(core::convert_file(src, "JPG", o));
  EXPECT_EQ(identify(dir / "Converted" / "name (1).png"), "PNG 1000x750");
  EXPECT_EQ(entries_in(dir / "Converted"), 2u);
  EXPECT_FALSE(any_temp_copy(dir.path()));
  // The work root itself stays after a conversion, but nothing may be left in it.
  EXPECT_TRUE(fs::is_directory(work_root()));
  EXPECT_EQ(entries_in(work_root()), 0u);
}

TEST_F(ConvertTest, EveryBuiltinTarget) {
  const fs::path src = dir / "pic.png";
  magick({"-size", "64x48", "gradient:red-blue", src.string()});
  // The format names are in mixed case on purpose: matching must ignore case, while the extension
  // of the output is lower case.
  const std::pair<const char*, const char*> targets[] = {
      {"JPG", "JPEG 64x48"}, {"png", "PNG 64x48"}, {"Gif", "GIF 64x48"},
      {"TIFF", "TIFF 64x48"}, {"WEBP", "WEBP 64x48"},
      {"ICO", "PNG 64x48"},  // an ICO holding one PNG entry: ImageMagick names the entry's format
  };
  for (auto [format, expected] : targets) {
    ASSERT_TRUE(core::convert_file(src, "PNG", options(format))) << format;
    std::string ext = format;
    // The cast to unsigned char is needed because std::tolower is undefined for negative values
    // other than EOF.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The source already occupies pic.png, so the PNG result gets the next free name.
    const fs::path out = ext == "png" ? dir / "pic (1).png" : dir / ("pic." + ext);
    EXPECT_EQ(identify(out), expected) << format;
  }
  // identify only names the PNG inside the icon, so the ICO container is checked by its first four
  // bytes.
  const auto ico = qv::test::read_bytes(dir / "pic.ico");
  ASSERT_GE(ico.size(), 4u);
  EXPECT_EQ((std::vector<std::uint8_t>(ico.begin(), ico.begin() + 4)), (std::vector<std::uint8_t>{0, 0, 1, 0}));
  EXPECT_EQ(entries_in(work_root()), 0u);
}

TEST_F(ConvertTest, JpegOutputFlattensOnWhite) {
  const fs::path src = dir / "clear.png";
  magick({"-size", "4x4", "xc:none", src.string()});
  ASSERT_TRUE(core::convert_file(src, "PNG", options("JPG")));
  const auto px = core_test::magick_rgba({(dir / "clear.jpg").string()}, dir / "out.rgba");
  // 4 x 4 pixels with 4 bytes each make 64. The alpha bytes pass the loop below too, since a JPEG
  // reads back as opaque, and the bound of 250 leaves room for lossy coding.
  ASSERT_EQ(px.size(), 64u);
  for (std::size_t i = 0; i < px.size(); ++i) EXPECT_GE(px[i], 250) << i;
}

TEST_F(ConvertTest, ProfileAndResolutionArePassedOn) {
  const fs::path profile = "/usr/share/color/icc/compatibleWithAdobeRGB1998.icc";
  if (!fs::exists(profile) || !qv::test::have_tool("exiftool")) GTEST_SKIP() << "icc-profiles-free or exiftool missing";
  const fs::path src = dir / "wide.jpg";
  magick({"-size", "32x32", "xc:orange", "-profile", profile.string(), "-units", "PixelsPerInch", "-density", "300",
          src.string()});
  for (const char* format : {"PNG", "TIFF", "JPG"}) {
    core::ConvOptions o = options(format);
    // A subfolder per format keeps the JPG result from meeting the source wide.jpg, which would
    // turn its name into "wide (1).jpg".
    o.subfolder = format;
    ASSERT_TRUE(core::convert_file(src, "JPG", o)) << format;
    std::string ext = format;
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const fs::path out = dir / format / ("wide." + ext);
    auto r = qv::test::run({"exiftool", "-s3", "-ProfileDescription", out.string()});
    EXPECT_NE(r.out.find("Adobe"), std::string::npos) << format << ": " << r.out << r.err;
    auto dpi = qv::test::run({"identify", "-units", "PixelsPerInch", "-format", "%x", out.string()});
    // Starting at 0 makes output that is not a number fail the check. std::from_chars stops at the
    // first character that does not belong to the number, so a unit after it does no harm.
    double x = 0;
    std::from_chars(dpi.out.data(), dpi.out.data() + dpi.out.size(), x);
    // PNG stores whole pixels per metre: 300 dpi is about 11811.02, kept as 11811, which reads
    // back slightly below 300. Hence the tolerance.
    EXPECT_NEAR(x, 300.0, 0.1) << format << ": " << dpi.out;
  }
}

TEST_F(ConvertTest, ExistingTargetIsNeverChanged) {
  const fs::path src = dir / "a.png";
  magick({"-size", "16x16", "xc:green", src.string()});
  const fs::path target = dir / "taken.png";
  // The content only has to be recognisable: the test compares bytes and never decodes this file.
  qv::test::write_bytes(target, std::string("precious bytes"));
  const auto before = qv::test::read_bytes(target);
  // The name was taken after it was chosen: the result goes to the next free one.
  EXPECT_TRUE(core::convert_image(target, src, "PNG", options("PNG"), 0));
  EXPECT_EQ(qv::test::read_bytes(target), before);
  EXPECT_TRUE(fs::exists(dir / "taken (1).png"));
  EXPECT_FALSE(any_temp_copy(dir.path()));
  EXPECT_EQ(entries_in(work_root()), 0u);
}

TEST_F(ConvertTest, ReadOnlyDestinationLeavesNothing) {
  const fs::path src = dir / "a.png";
  magick({"-size", "16x16", "xc:green", src.string()});
  chmod(src.c_str(), 0644);
  fs::create_directory(dir / "ro");
  // Mode bits do not stop root, so the conversion below runs as an unprivileged user, or the
  // failure would not occur when the tests run as root.
  chmod((dir / "ro").c_str(), 0555);
  core::ConvOptions o = options("PNG");
  o.out_folder = dir / "ro";
  EXPECT_FALSE(core_test::run_unprivileged([&] { return core::convert_file(src, "PNG", o).has_value(); }));
  EXPECT_EQ(entries_in(dir / "ro"), 0u);
  // The same caller converts fine into a folder it may write to.
  fs::create_directory(dir / "rw");
  // Set after creation, because the umask would otherwise take away the write bit for others.
  chmod((dir / "rw").c_str(), 0777);
  o.out_folder = dir / "rw";
  // Success here shows that the earlier failure came from the folder's mode and not from the user
  // or the source.
  EXPECT_TRUE(core_test::run_unprivileged([&] { return core::convert_file(src, "PNG", o).has_value(); }));
  EXPECT_EQ(entries_in(dir / "rw"), 1u);
}

TEST_F(ConvertTest, CancelledConversionLeavesNothing) {
  const fs::path src = dir / "a.png";
  magick({"-size", "16x16", "xc:green", src.string()});
  core::ConvOptions o = options("WEBP");
  o.subfolder = "out";
  // The flag is set before the call, so the conversion is already cancelled when it starts.
  core::CANCEL_REQUESTED.store(1);
  EXPECT_FALSE(core::convert_file(src, "PNG", o));
  // Holds whether the subfolder was never created or was left empty.
  EXPECT_EQ(entries_in(dir / "out"), 0u);
  EXPECT_FALSE(any_temp_copy(dir.path()));
  EXPECT_EQ(entries_in(work_root()), 0u);
}

TEST_F(ConvertTest, BrokenInputsFailCleanly) {
  const fs::path junk = dir / "junk.png";
  qv::test::write_bytes(junk, std::string("not an image at all"));
  EXPECT_FALSE(core::convert_file(junk, "PNG", options("PNG")));
  EXPECT_FALSE(core::convert_file(dir / "missing.png", "PNG", options("PNG")));
  EXPECT_FALSE(core::convert_file("", "PNG", options("PNG")));
  // An empty source format must fail just like an empty path.
  EXPECT_FALSE(core::convert_file(junk, "", options("PNG")));
  EXPECT_EQ(entries_in(dir.path()), 2u);  // junk.png and the temporary root
  EXPECT_EQ(entries_in(work_root()), 0u);
}

TEST_F(ConvertTest, UnknownKindForAnimationTargetsIsUnsupported) {
  const fs::path junk = dir / "junk.png";
  qv::test::write_bytes(junk, std::string("not an image at all"));
  // Calls the built-in path directly, because the kind of error and its text are checked here and
  // not just the failure.
  const auto r = core::convert_builtin(junk, "PNG", tlib::image::EncodeFormat::make(EncodeTag::WebpLossy, 80),
                                       options("WEBP"), 0);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().tag, tlib::image::ImageError::Tag::Unsupported);
  EXPECT_EQ(r.error().message, "알 수 없는 형식");
}

// Quality is clamped to 1..100, so 150 becomes 100 and -5 becomes 1. For WebP, 100 selects the
// lossless encoder and 99 the lossy one. Formats without a built-in encoder give no value, and so
// does "JPEG", since only the short name is matched.
TEST(EncodeFormatChoice, Table) {
  struct Case {
    const char* name;
    int quality;
    std::optional<std::pair<EncodeTag, int>> expected;
  } cases[] = {
      {"webp", 100, std::pair{EncodeTag::WebpLossless, 100}}, {"WEBP", 99, std::pair{EncodeTag::WebpLossy, 99}},
      {"jpg", 150, std::pair{EncodeTag::Jpeg, 100}},          {"Png", -5, std::pair{EncodeTag::Png, 1}},
      {"GIF", 75, std::pair{EncodeTag::Gif, 75}},             {"tiff", 40, std::pair{EncodeTag::Tiff, 40}},
      {"ico", 75, std::pair{EncodeTag::Ico, 75}},             {"BMP", 75, std::nullopt},
      {"AVIF", 75, std::nullopt},                             {"JPEG", 75, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto f = core::builtin_encode_format(c.name, c.quality);
    // This has to be fatal: once both sides agree, a value in `f` guarantees one in `expected`,
    // which is dereferenced below.
    ASSERT_EQ(f.has_value(), c.expected.has_value()) << c.name;
    if (f) {
      EXPECT_EQ(f->tag(), c.expected->first) << c.name;
      EXPECT_EQ(f->quality(), c.expected->second) << c.name;
      // Tag and quality must fit in the low 16 bits of the packed value.
      EXPECT_EQ(f->value >> 16, 0u);
    }
  }
  // The comparison ignores case but needs the whole name, so a longer name that starts with PDF
  // does not match.
  EXPECT_TRUE(core::is_pdf_format("pDf"));
  EXPECT_FALSE(core::is_pdf_format("PDFA"));
}

TEST(DecodeOptionsFor, HintsAndFit) {
  using tlib::image::SvgFit;
  // The hint depends on both the path and the listed format. A .nef file listed as TIFF gets 22,
  // the same as format RAW, while a .tif listed as TIFF gets 0xFF. Likewise a .tga file listed as
  // CUR gets 4, but a real .cur does not.
  struct Case {
    const char* path;
    const char* format;
    std::uint8_t hint;
  } cases[] = {
      {"/d/a.nef", "TIFF", 22}, {"/d/a.tif", "TIFF", 0xFF}, {"/d/a.tga", "CUR", 4}, {"/d/a.cur", "CUR", 0xFF},
      {"/d/a.x", "tga", 4},     {"/d/a.x", "RAW", 22},      {"/d/a.png", "PNG", 0xFF}, {"/d/A.DNG", "tiff", 22},
  };
  for (const auto& c : cases)
    EXPECT_EQ(core::decode_options_for(c.path, c.format, 0, 0, true).format_hint, c.hint) << c.path << " " << c.format;
  // Mode 1 with size 300 fits the width. Mode 2 fits the height, but with size 0 there is nothing
  // to fit and the natural size is used.
  auto o = core::decode_options_for("/d/a.svg", "SVG", 1, 300, true);
  EXPECT_EQ(o.svg_fit, SvgFit::FitWidth);
  EXPECT_EQ(o.fit_size, 300u);
  EXPECT_EQ(o.max_pixels, 0x10000000u);
  EXPECT_EQ(o.max_side, 0x8000u);
  EXPECT_TRUE(o.keep_icc);
  o = core::decode_options_for("/d/a.svg", "SVG", 2, 0, false);
  EXPECT_EQ(o.svg_fit, SvgFit::Natural);
  EXPECT_FALSE(o.keep_icc);
  EXPECT_EQ(core::decode_options_for("/d/a.svg", "SVG", 2, 90, false).svg_fit, SvgFit::FitHeight);
}

}  // namespace
