/*
 * Checks how settings text becomes conversion options. The reader tests parse a short text in
 * memory and expect numbers to be clamped and missing or wrongly typed values to fall back to a
 * default. The last test goes to disk instead: it redirects the configuration folder to a
 * temporary one, saves values and compares the exact file text.
 */
#include "core/options_from_settings.hpp"

#include <gtest/gtest.h>

#include "env_guard.hpp"
#include "qv/test_support.hpp"

namespace {

core::Settings settings(std::string_view text) {
  core::Settings s;
  s.entries = core::parse_settings_text(text);
  return s;
}

TEST(ReadQuality, ClampsWithFallback) {
  EXPECT_EQ(core::quality_key("WebP"), "quality_webp");
  // The key for the format wins over the general one even though its 30 is below the range; it is
  // raised to 40, not replaced by 90.
  EXPECT_EQ(core::read_quality(settings("quality_webp = 30\nquality = 90"), "WEBP"), 40);
  EXPECT_EQ(core::read_quality(settings("quality = 120"), "WEBP"), 100);
  EXPECT_EQ(core::read_quality(settings(""), "JPG"), 75);
  EXPECT_EQ(core::read_quality(settings("quality_jpg = 85\nquality = 60"), "jpg"), 85);
  // A quoted number is a string, so the format key is passed over and the general 60 applies.
  EXPECT_EQ(core::read_quality(settings("quality_jpg = \"85\"\nquality = 60"), "jpg"), 60);
}

TEST(ReadThreadCap, DefaultAndRange) {
  EXPECT_EQ(core::read_thread_cap(settings("")), 0u);
  EXPECT_EQ(core::read_thread_cap(settings("threads = 3")), 3u);
  EXPECT_EQ(core::read_thread_cap(settings("threads = -2")), 0u);
  EXPECT_EQ(core::read_thread_cap(settings("threads = 99999")), 1024u);
  EXPECT_EQ(core::read_thread_cap(settings("threads = \"4\"")), 0u);
}

TEST(ReadRenameOptions, Rules) {
  // A slash cannot be part of a file name, so the whole rule is dropped in favour of keeping the
  // name.
  EXPECT_TRUE(std::holds_alternative<core::KeepName>(core::read_rename_options(settings("rename = 1\nrename_text = \"a/b\""))));
  // Empty text is valid for a sequence. An explicit 0 digits is raised to 1, while a missing value
  // gives 3.
  auto seq = core::read_rename_options(settings("rename = 1\nrename_text = \"\"\nrename_digits = 0"));
  ASSERT_TRUE(std::holds_alternative<core::Sequence>(seq));
  EXPECT_EQ(std::get<core::Sequence>(seq).text, "");
  EXPECT_EQ(std::get<core::Sequence>(seq).digits, 1u);
  EXPECT_EQ(std::get<core::Sequence>(core::read_rename_options(settings("rename = 1"))).digits, 3u);

  auto rnd = core::read_rename_options(settings("rename = 3\nrename_len = 100\nrename_chars = 0"));
  ASSERT_TRUE(std::holds_alternative<core::Random>(rnd));
  EXPECT_EQ(std::get<core::Random>(rnd).length, 64u);
  // Zero classes is kept as given, unlike a missing key, which gives 7.
  EXPECT_EQ(std::get<core::Random>(rnd).classes, 0u);
  auto rnd_default = std::get<core::Random>(core::read_rename_options(settings("rename = 3")));
  EXPECT_EQ(rnd_default.length, 8u);
  EXPECT_EQ(rnd_default.classes, 7u);

  auto affix = core::read_rename_options(settings("rename = 2\nrename_affix = \"_s\"\nrename_front = 5"));
  ASSERT_TRUE(std::holds_alternative<core::Affix>(affix));
  EXPECT_TRUE(std::get<core::Affix>(affix).front);
  EXPECT_EQ(std::get<core::Affix>(affix).text, "_s");
  EXPECT_TRUE(std::holds_alternative<core::KeepName>(core::read_rename_options(settings("rename = 2\nrename_affix = \"x:\""))));
  EXPECT_TRUE(std::holds_alternative<core::KeepName>(core::read_rename_options(settings("rename = 9"))));
  EXPECT_TRUE(std::holds_alternative<core::KeepName>(core::read_rename_options(settings(""))));
}

TEST(ReadSaveSubfolder, Rules) {
  EXPECT_EQ(core::read_save_subfolder(settings("save = 3\nsave_sub = \"  Done  \"")), "Done");
  // A name that is unusable, blank or missing is replaced by "Converted" as long as save is 3.
  // With another mode the result is empty, even if save_sub holds a good name.
  EXPECT_EQ(core::read_save_subfolder(settings("save = 3\nsave_sub = \"..\"")), "Converted");
  EXPECT_EQ(core::read_save_subfolder(settings("save = 3\nsave_sub = \"Out.\"")), "Converted");
  EXPECT_EQ(core::read_save_subfolder(settings("save = 3\nsave_sub = \"   \"")), "Converted");
  EXPECT_EQ(core::read_save_subfolder(settings("save = 3")), "Converted");
  EXPECT_EQ(core::read_save_subfolder(settings("save = 2\nsave_sub = \"Done\"")), "");
  EXPECT_EQ(core::read_save_subfolder(settings("")), "");
}

TEST(IsValidFolderName, Table) {
  // The empty text counts as valid here, so a caller that needs a real name has to test for it
  // separately. Trailing spaces and dots are refused, but a leading dot and non-ASCII bytes are
  // accepted.
  const std::pair<const char*, bool> cases[] = {
      {"", true},       {"a b", true},   {"a b ", false}, {"con:", false}, {"a\tb", false}, {"x.", false},
      {"a/b", false},   {"a\\b", false}, {"a*", false},   {"a?", false},   {"\"a", false},  {"<a>", false},
      {"a|b", false},   {".x", true},    {"\xED\x95\x9C", true},
  };
  for (auto [text, valid] : cases) EXPECT_EQ(core::is_valid_folder_name(text), valid) << text;
}

TEST(SaveSetting, LoadsChangesAndWrites) {
  qv::test::TempDir dir;
  // The guard has to be in place before the first path lookup, or the saves below would go to the
  // user's own settings.
  core_test::EnvGuard xdg("XDG_CONFIG_HOME", dir.path().string());
  const auto path = dir / "Quorvantix" / "Quorvantix.toml";
  ASSERT_EQ(core::settings_file_path(), path);
  core::save_setting_int("quality", 88);
  core::save_setting_str("language", "ko");
  // Saving a key again replaces its value where it stands, so quality stays ahead of language and
  // appears once.
  core::save_setting_int("quality", 77);
  EXPECT_EQ(qv::test::read_text(path), "quality = 77\nlanguage = \"ko\"\n");
}

}  // namespace
