// The value rules of the preferences page, and every value its listeners store read back by a
// real "/conv" run of the program with the same settings file.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/prefs_values.hpp"
#include "child_program.hpp"
#include "core/settings.hpp"
#include "prefs_test_support.hpp"
#include "fixtures.hpp"

namespace app_test {
namespace {

using namespace app::prefs;

TEST(PrefsValues, NumbersAreSignedDecimalsWithOneOptionalSign) {
  // An empty pair of braces means no number. The two limits of a 32-bit integer are accepted, and
  // 2147483648, one above the upper limit, is refused rather than wrapped. Surrounding spaces are
  // refused here, unlike in the clamped fields below.
  const std::vector<std::pair<std::string, std::optional<std::int32_t>>> cases = {
      {"0", 0}, {"42", 42}, {"+7", 7}, {"-3", -3}, {"2147483647", 2147483647}, {"-2147483648", INT32_MIN},
      {"", {}}, {"+", {}}, {"-", {}}, {"+-1", {}}, {"++1", {}}, {"1.5", {}}, {"12a", {}}, {" 5", {}},
      {"2147483648", {}}, {"abc", {}},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(parse_number(text), expected) << '"' << text << '"';
}

TEST(PrefsValues, ClampedFieldsTakeTheirDefaultsForNonNumbers) {
  struct Case {
    std::string text;
    std::int32_t quality, length;
  };
  // Quality is held to 40 to 100 with 75 as its default, the name length to 4 to 64 with 8. So
  // "120" gives 100 and 64, while "39" is raised to 40 as a quality but kept as a length. Spaces
  // around a number are ignored, and empty text counts as no number.
  const std::vector<Case> cases = {
      {"120", 100, 64}, {"100", 100, 64}, {"2", 40, 4}, {"abc", 75, 8}, {"", 75, 8},
      {" 55 ", 55, 55}, {"39", 40, 39}, {"-5", 40, 4}, {"12", 40, 12},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(quality_from_text(c.text), c.quality) << c.text;
    EXPECT_EQ(rename_len_from_text(c.text), c.length) << c.text;
  }
}

TEST(PrefsValues, TheLastCharacterClassCannotBeUnticked) {
  // The classes are bits of one mask: 7 without 2 leaves 5, and 1 with 8 added gives 9. Taking 4
  // from 4 would leave no class, so the change is refused with an empty result.
  EXPECT_EQ(rename_chars_after(7, 2, false), 5);
  EXPECT_EQ(rename_chars_after(1, 8, true), 9);
  EXPECT_EQ(rename_chars_after(4, 4, false), std::nullopt);
  // 17 without 1 leaves 16, which is not zero. The rule therefore has to look at the known class
  // bits and not at the whole number.
  EXPECT_EQ(rename_chars_after(16 | 1, 1, false), std::nullopt);  // stray bits are no class
}

TEST(PrefsValues, SaveFolderDisplayOnLinuxPaths) {
  // A path of up to 20 characters is shown whole; a longer one keeps its start and its last part,
  // with an ellipsis between. The length is counted in characters: five plus fifteen "Ü" makes 20
  // and stays, and one more "Ü" shortens it. A trailing slash does not change what is shown.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/home/user/Pictures/Converted/", "/\u2026/Converted"},
      {"/home/user/Pictures/Converted", "/\u2026/Converted"},
      {"/srv/out", "/srv/out"},
      {"/aaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "/aaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},  // two parts stay whole
      {"/a/b/ÜÜÜÜÜÜÜÜÜÜÜÜÜÜÜ", "/a/b/ÜÜÜÜÜÜÜÜÜÜÜÜÜÜÜ"},  // 20 characters in 35 bytes
      {"/a/b/ÜÜÜÜÜÜÜÜÜÜÜÜÜÜÜÜ", "/\u2026/ÜÜÜÜÜÜÜÜÜÜÜÜÜÜÜÜ"},
      {"relative/deep/er/folder/name", "relative/\u2026/name"},
      {"/", "/"},
  };
  for (const auto& [folder, shown] : cases) EXPECT_EQ(save_folder_display(folder), shown) << folder;
}

TEST(PrefsValues, ShownOptionsForStoredValues) {
  // Only 2 and 3 are kept; the other numbers tried, one below and one above, show option 1.
  EXPECT_EQ(save_option_for(2), "2");
  EXPECT_EQ(save_option_for(3), "3");
  EXPECT_EQ(save_option_for(-1), "1");
  EXPECT_EQ(save_option_for(9), "1");
  EXPECT_EQ(drag_key_shown(7, DRAG_TAP_DEFAULT), 3);
  EXPECT_EQ(drag_key_shown(-1, DRAG_HOLD_DEFAULT), 0);
  EXPECT_EQ(drag_key_shown(2, DRAG_HOLD_DEFAULT), 2);
  // The old short code "zh" maps to an option that exists, spaces around a code are ignored, and
  // an unknown code falls back to "system".
  EXPECT_EQ(language_option_for("zh"), "zh-Hans");
  EXPECT_EQ(language_option_for(" de "), "de");
  EXPECT_EQ(language_option_for("system"), "system");
  EXPECT_EQ(language_option_for("klingon"), "system");
  EXPECT_TRUE(is_valid_save_sub(" Out "));
  // A sub-folder has to be one plain name: separators, a colon, the dot names and a trailing dot
  // are all refused.
  for (const char* bad : {"", " ", ".", "..", "a/b", "a:b", "dot."}) EXPECT_FALSE(is_valid_save_sub(bad)) << bad;
}

// The preferences process and the "/conv" child share one settings file.
class PrefsWrites : public ::testing::Test {
 protected:
  // The store functions in this process and the child program both find their settings through
  // this folder, so a value stored here is what the next conversion reads.
  void SetUp() override { setenv("XDG_CONFIG_HOME", box_.config_dir().c_str(), 1); }
  std::string stored(std::string_view key) const { return stored_setting(key); }
  // Sends one path per line and ends the list with an empty line, so a single source goes out as
  // its path and two newlines. Returns the child's output lines.
  std::vector<std::string> convert(const std::string& format, const std::vector<fs::path>& sources) const {
    std::string input;
    for (const auto& s : sources) input += s.string() + "\n";
    const auto r = run_conv({"/conv", format}, input + "\n", box_.options());
    return r.lines;
  }
  ConvSandbox box_;
};

// Asks ImageMagick's identify for the quality it finds in the file. If the tool fails the result
// is -1, which matches no expected quality.
int jpeg_quality(const fs::path& jpg) {
  const auto r = qv::test::run({"identify", "-format", "%Q", jpg.string()});
  return r.ok() ? std::stoi(r.out) : -1;
}

TEST_F(PrefsWrites, QualityIsStoredClampedUnderTheFormatKeyAndUsedByConv) {
  // The format name becomes part of the key in lower case, so "JPG" is stored as quality_jpg and
  // does not touch the value for WEBP.
  EXPECT_EQ(store_quality("JPG", "120"), 100);
  EXPECT_EQ(stored("quality_jpg"), "100");
  EXPECT_EQ(store_quality("WEBP", "letters"), 75);
  EXPECT_EQ(stored("quality_webp"), "75");
  const auto a = make_photo(box_.src_dir() / "a.png");
  // One source gives three lines: the total, one result and the closing counts. The size checks in
  // the other tests rest on this, with three lines for one source and four for two.
  ASSERT_EQ(convert("JPG", {a}), (std::vector<std::string>{"TOTAL 1", "OK 0", "DONE 1 0 0"}));
  EXPECT_EQ(jpeg_quality(box_.src_dir() / "a.jpg"), 100);
  EXPECT_EQ(store_quality("JPG", "41"), 41);
  // With the first output gone, the quality measured next can only come from the second run.
  fs::remove(box_.src_dir() / "a.jpg");
  ASSERT_EQ(convert("JPG", {a}).size(), 3u);
  EXPECT_EQ(jpeg_quality(box_.src_dir() / "a.jpg"), 41);
}

TEST_F(PrefsWrites, RenameRulesReachTheOutputNames) {
  const auto a = make_photo(box_.src_dir() / "a.png");
  const auto b = make_photo(box_.src_dir() / "b.png");
  EXPECT_EQ(store_rename_mode("1"), 1);
  EXPECT_TRUE(store_name_part("rename_text", "IMG_"));
  // A question mark is not allowed in a name, so the call returns false and the text stored before
  // stays.
  EXPECT_FALSE(store_name_part("rename_text", "bad?name"));
  EXPECT_EQ(stored("rename_text"), "IMG_");
  EXPECT_EQ(store_rename_field("rename_digits", "3"), 3);
  EXPECT_EQ(store_rename_field("rename_digits", "x"), std::nullopt);
  ASSERT_EQ(convert("PNG", {a, b}).size(), 4u);
  // Three digits pad the counter, which starts at 1: "IMG_" and 001, then 002 for the second
  // source.
  EXPECT_TRUE(fs::exists(box_.src_dir() / "IMG_001.png"));
  EXPECT_TRUE(fs::exists(box_.src_dir() / "IMG_002.png"));

  EXPECT_EQ(store_rename_mode("2"), 2);
  EXPECT_TRUE(store_name_part("rename_affix", "_s"));
  // With 0 here the affix goes behind the name, turning "a" into "a_s".
  EXPECT_EQ(store_rename_field("rename_front", "0"), 0);
  ASSERT_EQ(convert("WEBP", {a}).size(), 3u);
  EXPECT_TRUE(fs::exists(box_.src_dir() / "a_s.webp"));
}

TEST_F(PrefsWrites, RandomNameLengthAndClassesReachTheOutputName) {
  const auto a = make_photo(box_.src_dir() / "a.png");
  store_rename_mode("3");
  const std::vector<std::pair<std::string, std::string>> lengths = {{"100", "64"}, {"2", "4"}, {"abc", "8"}};
  for (const auto& [text, kept] : lengths) {
    store_rename_len(text);
    EXPECT_EQ(stored("rename_len"), kept) << text;
  }
  store_rename_len("12");
  // Nothing is stored yet, and the result 6 shows that the mask starts at 7. Taking away 1 and
  // then 2 leaves 4, the digits; taking away 4 as well would leave nothing, so that call is
  // refused.
  EXPECT_EQ(store_rename_chars(1, false), 6);
  EXPECT_EQ(store_rename_chars(2, false), 4);
  EXPECT_EQ(store_rename_chars(4, false), std::nullopt);  // refused: digits stay
  EXPECT_EQ(stored("rename_chars"), "4");
  ASSERT_EQ(convert("PNG", {a}).size(), 3u);
  std::vector<std::string> names;
  // The new name is random, so the output is found as the one PNG in the folder that is not the
  // source.
  for (const auto& e : fs::directory_iterator(box_.src_dir()))
    if (e.path().extension() == ".png" && e.path() != a) names.push_back(e.path().stem().string());
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0].size(), 12u);
  EXPECT_EQ(names[0].find_first_not_of("0123456789"), std::string::npos) << names[0];
}

TEST_F(PrefsWrites, SubFolderAndFlagsAreStored) {
  const auto a = make_photo(box_.src_dir() / "a.png");
  // Mode 3 saves into a sub-folder beside the source, which is why the result is expected at
  // Out/a.png.
  EXPECT_EQ(store_save_mode("3"), 3);
  EXPECT_FALSE(store_save_sub("a/b"));
  EXPECT_TRUE(store_save_sub(" Out "));
  EXPECT_EQ(stored("save_sub"), "Out");
  ASSERT_EQ(convert("PNG", {a}).size(), 3u);
  EXPECT_TRUE(fs::exists(box_.src_dir() / "Out" / "a.png"));
  // Text that is no mode stores 1 and replaces the 3 from above, as the check of "save" below
  // confirms.
  EXPECT_EQ(store_save_mode("nonsense"), 1);
  EXPECT_EQ(store_flag("after_recycle", true), 1);
  EXPECT_EQ(store_drag_key("dragtap", "2"), 2);
  // Empty text is no key choice. Nothing is written, so the key is still missing from the file and
  // reads back as "-".
  EXPECT_EQ(store_drag_key("draghold", ""), std::nullopt);
  store_text("theme", "mint");
  EXPECT_EQ(stored("save"), "1");
  EXPECT_EQ(stored("after_recycle"), "1");
  EXPECT_EQ(stored("dragtap"), "2");
  EXPECT_EQ(stored("draghold"), "-");
  EXPECT_EQ(stored("theme"), "mint");
  // A headless run never recycles: the source stays.
  fs::remove_all(box_.src_dir() / "Out");
  ASSERT_EQ(convert("PNG", {a}).size(), 3u);
  EXPECT_TRUE(fs::exists(a));
}

}  // namespace
}  // namespace app_test
