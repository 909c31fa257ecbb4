// The settings file (in a private XDG_CONFIG_HOME) drives quality, resizing, renaming and the
// sub-folder of a headless run; the window's own folder and the recycle choice do not apply.
#include <gtest/gtest.h>

#include "child_program.hpp"
#include "fixtures.hpp"

namespace app_test {
namespace {

// The settings text is written to the file as it stands, and width and height apply to every
// expected output of the case.
struct SettingsCase {
  std::string name;
  std::string settings;
  std::string format;
  std::vector<std::string> expected;  // outputs, relative to the sources' folder, in input order
  int width;
  int height;
};

// The sources are 64x48 and resizing keeps their shape: width 32 gives 24 rows, height 12 gives 16
// columns. A width of 40000 is replaced by 640, which enlarges the picture to 640x480. Other
// unusable values fall back too: an unknown resize mode keeps the size, and a folder name with a
// colon becomes "Converted".
const std::vector<SettingsCase> CASES = {
    {"Defaults", "", "PNG", {"a.png", "b.png"}, 64, 48},
    {"ResizeToWidth", "resize = 1\nresize_w = 32\n", "PNG", {"a.png", "b.png"}, 32, 24},
    {"ResizeToHeight", "resize = 2\nresize_h = 12\n", "PNG", {"a.png", "b.png"}, 16, 12},
    {"WidthOutOfRangeTakesDefault", "resize = 1\nresize_w = 40000\n", "PNG", {"a.png", "b.png"}, 640, 480},
    {"UnknownResizeModeKeepsSize", "resize = 7\nresize_w = 32\n", "PNG", {"a.png", "b.png"}, 64, 48},
    {"SubFolder", "save = 3\nsave_sub = \"Out\"\n", "PNG", {"Out/a.png", "Out/b.png"}, 64, 48},
    {"InvalidSubFolderNameFallsBack", "save = 3\nsave_sub = \"a:b\"\n", "PNG", {"Converted/a.png", "Converted/b.png"}, 64, 48},
    {"ChosenFolderIsNotUsed", "save = 1\nsavepath = \"/nonexistent-quorvantix\"\n", "PNG", {"a.png", "b.png"}, 64, 48},
    {"AffixInFront", "rename = 2\nrename_affix = \"new-\"\nrename_front = 1\n", "PNG", {"new-a.png", "new-b.png"}, 64, 48},
    {"AffixBehind", "rename = 2\nrename_affix = \"_x\"\n", "PNG", {"a_x.png", "b_x.png"}, 64, 48},
    {"SequenceSharedByTheRun", "rename = 1\nrename_text = \"pic\"\nrename_digits = 2\n", "PNG", {"pic01.png", "pic02.png"}, 64, 48},
    {"RecycleIsIgnored", "after_recycle = 1\n", "PNG", {"a.png", "b.png"}, 64, 48},
};

void PrintTo(const SettingsCase& c, std::ostream* os) { *os << c.name; }

class ConvSettings : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(ConvSettings, OutputsFollowTheSettings) {
  const SettingsCase& c = GetParam();
  ConvSandbox box;
  box.write_settings(c.settings);
  // Neither source is a PNG, the format of every case, so the plain output names are free and each
  // expected name comes from the settings alone.
  const auto a = make_photo(box.src_dir() / "a.jpg");
  const auto b = make_photo(box.src_dir() / "b.bmp");
  const auto r = run_conv({"/conv", c.format}, a.string() + "\n" + b.string() + "\n\n", box.options());
  EXPECT_EQ(r.lines, (std::vector<std::string>{"TOTAL 2", "OK 0", "OK 1", "DONE 2 0 0"})) << r.err;
  EXPECT_EQ(r.exit.exit_code, 0);
  for (const auto& rel : c.expected) {
    const fs::path out = box.src_dir() / rel;
    // Stops here if the file is missing, since identify would have nothing to read.
    ASSERT_TRUE(fs::exists(out)) << rel;
    const Identity id = identify(out);
    EXPECT_EQ(id.width, c.width) << rel;
    EXPECT_EQ(id.height, c.height) << rel;
  }
  // The sources must outlive the run, also in the case that sets after_recycle.
  EXPECT_TRUE(fs::exists(a));
  EXPECT_TRUE(fs::exists(b));
}

INSTANTIATE_TEST_SUITE_P(Cases, ConvSettings, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return info.param.name; });

// identify's estimate of the JPEG quality the file was written with.
int jpeg_quality(const fs::path& jpg) {
  const auto r = qv::test::run({"identify", "-format", "%Q", jpg.string()});
  // Failure gives -1, which no expected quality equals, so an unreadable file fails the
  // comparison.
  return r.ok() ? std::stoi(r.out) : -1;
}

TEST(ConvSettingsQuality, FormatQualityBeforeGeneralQualityClampedTo40To100) {
  struct Q {
    std::string settings;
    int expected;
  };
  // The format's own key wins over the general one, so 55 beats 90. A key for another format
  // changes nothing and leaves the default of 75, and a value of 5 is raised to 40.
  const std::vector<Q> cases = {
      {"", 75},
      {"quality = 90\n", 90},
      {"quality = 90\nquality_jpg = 55\n", 55},
      {"quality_png = 50\n", 75},
      {"quality_jpg = 5\n", 40},
  };
  for (const auto& q : cases) {
    // A new sandbox for each case keeps the previous a.jpg and its settings out of the way;
    // otherwise the next output could not count on the plain name.
    ConvSandbox box;
    box.write_settings(q.settings);
    const auto a = make_photo(box.src_dir() / "a.png", "128x96");
    const auto r = run_conv({"/conv", "JPG"}, a.string() + "\n\n", box.options());
    ASSERT_EQ(r.exit.exit_code, 0) << r.err;
    EXPECT_EQ(jpeg_quality(box.src_dir() / "a.jpg"), q.expected) << q.settings;
  }
}

// At 100 the setting changes the kind of compression, so the test asks for pixels identical to the
// source's and not merely close.
TEST(ConvSettingsQuality, WebpQualityOf100IsLossless) {
  ConvSandbox box;
  box.write_settings("quality_webp = 100\n");
  const auto a = make_photo(box.src_dir() / "a.png");
  const auto r = run_conv({"/conv", "WEBP"}, a.string() + "\n\n", box.options());
  ASSERT_EQ(r.exit.exit_code, 0) << r.err;
  qv::test::TempDir scratch;
  EXPECT_TRUE(rgba_of(box.src_dir() / "a.webp", scratch / "o") == rgba_of(a, scratch / "i"));
  // Equal pixels do not show how they were stored. VP8L is the chunk of a lossless WebP, and it is
  // looked for only where webpinfo is installed.
  if (qv::test::have_tool("webpinfo")) {
    const auto info = qv::test::run({"webpinfo", (box.src_dir() / "a.webp").string()});
    EXPECT_NE(info.out.find("VP8L"), std::string::npos) << info.out;
  }
}

}  // namespace
}  // namespace app_test
