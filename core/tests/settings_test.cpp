#include "core/settings.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

#include "core/log.hpp"
#include "env_guard.hpp"
#include "qv/test_support.hpp"
#include "settings_hooks.hpp"

namespace fs = std::filesystem;
using core::SettingValue;
using qv::test::read_text;
using qv::test::write_bytes;

namespace {

std::optional<SettingValue> value_of(std::string_view text, std::string_view key) {
  const auto entries = core::parse_settings_text(text);
  const SettingValue* v = core::find_setting(entries, key);
  return v ? std::optional<SettingValue>(*v) : std::nullopt;
}

SettingValue S(std::string s) { return SettingValue(std::move(s)); }
SettingValue I(std::int64_t n) { return SettingValue(n); }

struct ParseCase {
  const char* name;
  std::string text;
  std::optional<SettingValue> expected;  // value of key "k"
};

TEST(SettingsParse, LineGrammar) {
  const std::vector<ParseCase> cases = {
      {"two BOMs", "\xEF\xBB\xBF\xEF\xBB\xBFk = 1\n", I(1)},
      {"first occurrence wins", "k = 90\nk = 95\n", I(90)},
      {"bad value skipped, later taken", "k = 9x\nk = 80\n", I(80)},
      {"u escape of four", "k = \"a\\u00e9b\"", S("a\xC3\xA9" "b")},
      {"u escape cut by quote", "k = \"a\\u00\"", S(std::string("a\0", 2))},
      {"u escape with plus", "k = \"\\u+41\"", S("A")},
      {"u escape upper case", "k = \"\\u00E9\"", S("\xC3\xA9")},
      {"u surrogate refused", "k = \"\\uD800\"", std::nullopt},
      {"u without digits", "k = \"a\\u\"", std::nullopt},
      {"unknown escape", "k = \"a\\qb\"", std::nullopt},
      {"unescaped quote", "k = \"a\"b\"", std::nullopt},
      {"backslash before closing quote", "k = \"ab\\\"", std::nullopt},
      {"all escapes", "k = \"\\t\\n\\r\\\"\\\\\"", S("\t\n\r\"\\")},
      {"empty string", "k = \"\"", S("")},
      {"lone quote", "k = \"", std::nullopt},
      {"nothing after equals", "k =\n", std::nullopt},
      {"max overflow skipped", "k = 9223372036854775808", std::nullopt},
      {"min accepted", "k = -9223372036854775808", I(INT64_MIN)},
      {"plus sign", "k = +7", I(7)},
      {"lone minus", "k = -", std::nullopt},
      {"spaces inside number", "k = 1 2", std::nullopt},
      {"CRLF lines", "k = 5\r\nj = 6\r\n", I(5)},
      {"unicode white space trimmed", "\xE3\x80\x80k\xC2\xA0=\xE2\x80\x83 3 \t", I(3)},
      {"later valid after bad key", "k.x = 1\nk = 2", I(2)},
      {"first = splits", "k = \"a=b\"", S("a=b")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(value_of(c.text, "k"), c.expected) << c.name;
  }
}

TEST(SettingsParse, KeysOutsideTheKeySetAreSkipped) {
  const auto entries = core::parse_settings_text("caf\xC3\xA9 = 1\na.b = 2\nok_key-2 = 3\n= 4\n");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].key, "ok_key-2");
}

TEST(SettingsWrite, EscapesAndOrder) {
  std::vector<core::SettingEntry> entries = {
      {"b", S(std::string("x\ty\x07"))}, {"a", I(-12)}, {"c", S("q\"\\\n\r\x1B\xC3\xA9")}};
  EXPECT_EQ(core::settings_text(entries), "b = \"x\\ty\\u0007\"\na = -12\nc = \"q\\\"\\\\\\n\\r\\u001B\xC3\xA9\"\n");
  // What the writer produces reads back the same.
  const auto back = core::parse_settings_text(core::settings_text(entries));
  ASSERT_EQ(back.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(back[i].value, entries[i].value) << i;
}

TEST(SettingsRead, DefaultsByKind) {
  core::Settings s;
  s.entries = core::parse_settings_text("big = 3000000000\nneg = -2147483648\ntext = \"hi\"\nn = 5\n");
  EXPECT_EQ(core::setting_int(s, "big", 7), 7);
  EXPECT_EQ(core::setting_int(s, "neg", 7), INT32_MIN);
  EXPECT_EQ(core::setting_int(s, "text", 7), 7);
  EXPECT_EQ(core::setting_int(s, "missing", 7), 7);
  EXPECT_EQ(core::setting_str(s, "n", "d"), "d");
  EXPECT_EQ(core::setting_str(s, "text", "d"), "hi");
}

TEST(StripBom, RemovesOnlyLeadingMarks) {
  EXPECT_EQ(core::strip_bom("\xEF\xBB\xBF\xEF\xBB\xBFx\xEF\xBB\xBF"), "x\xEF\xBB\xBF");
  EXPECT_EQ(core::strip_bom("x"), "x");
}

class SettingsFile : public ::testing::Test {
 protected:
  qv::test::TempDir dir;
  fs::path file() const { return dir / "cfg" / "Quorvantix.toml"; }
};

TEST_F(SettingsFile, ChangeRewritesWholeFileInPlaceOrder) {
  fs::create_directories(file().parent_path());
  write_bytes(file(), std::string("# comment\nquality = 90\nlanguage = \"de\"\nquality = 1\njunk\n"));
  core::Settings s = core::load_settings_from(file());
  core::set_setting(s, "quality", I(80));
  core::set_setting(s, "theme", S("dark"));
  EXPECT_EQ(read_text(file()), "quality = 80\nlanguage = \"de\"\ntheme = \"dark\"\n");
}

TEST_F(SettingsFile, MissingFileAndFolderAreCreatedOnFirstChange) {
  core::Settings s = core::load_settings_from(file());
  EXPECT_TRUE(s.entries.empty());
  EXPECT_FALSE(s.write_blocked);
  core::set_setting(s, "save", I(3));
  EXPECT_EQ(read_text(file()), "save = 3\n");
}

TEST_F(SettingsFile, LinkedFileIsRewrittenWhereItLives) {
  fs::create_directories(file().parent_path());
  write_bytes(dir / "real.toml", std::string("a = 1\n"));
  fs::create_symlink(dir / "real.toml", file());
  core::Settings s = core::load_settings_from(file());
  core::set_setting(s, "b", I(2));
  EXPECT_TRUE(fs::is_symlink(file()));
  EXPECT_EQ(read_text(dir / "real.toml"), "a = 1\nb = 2\n");
}

TEST_F(SettingsFile, NoPathWritesNothing) {
  core::Settings s = core::load_settings_from(std::nullopt);
  core::set_setting(s, "a", I(1));
  EXPECT_EQ(core::setting_int(s, "a", 0), 1);
}

TEST_F(SettingsFile, UndecodableFileIsNeverOverwritten) {
  fs::create_directories(file().parent_path());
  const std::string original = "quality = 90\nname = \"\xFF\xFE\"\n";
  write_bytes(file(), original);
  std::vector<std::string> logged;
  core::set_log_sink([&](std::string_view l) { logged.emplace_back(l); });
  core::Settings s = core::load_settings_from(file());
  EXPECT_TRUE(s.entries.empty());
  EXPECT_TRUE(s.write_blocked);
  core::set_setting(s, "quality", I(50));
  core::set_log_sink(nullptr);
  EXPECT_EQ(core::setting_int(s, "quality", 0), 50);
  EXPECT_EQ(read_text(file()), original);
  EXPECT_GE(logged.size(), 2u);
}

TEST_F(SettingsFile, UnreadableFileIsNeverOverwritten) {
  fs::create_directories(file());  // a folder where the file should be: it exists but cannot be read
  core::set_log_sink([](std::string_view) {});
  core::Settings s = core::load_settings_from(file());
  core::set_setting(s, "quality", I(50));
  core::set_log_sink(nullptr);
  EXPECT_TRUE(s.write_blocked);
  EXPECT_TRUE(fs::is_directory(file()));
}

TEST_F(SettingsFile, KilledBetweenWriteAndRenameKeepsOldFile) {
  fs::create_directories(file().parent_path());
  write_bytes(file(), std::string("quality = 90\n"));
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    core::settings_hooks::set_before_rename([] { kill(getpid(), SIGKILL); });
    core::Settings s = core::load_settings_from(file());
    core::set_setting(s, "quality", I(10));
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  EXPECT_EQ(read_text(file()), "quality = 90\n");
  core::Settings again = core::load_settings_from(file());
  EXPECT_EQ(core::setting_int(again, "quality", 0), 90);
}

TEST(SettingsPath, FollowsXdgConfigHome) {
  qv::test::TempDir dir;
  core_test::EnvGuard xdg("XDG_CONFIG_HOME", dir.path().string());
  EXPECT_EQ(core::settings_file_path(), dir / "Quorvantix" / "Quorvantix.toml");
  core_test::EnvGuard bad("XDG_CONFIG_HOME", "relative/dir");
  core_test::EnvGuard home("HOME", dir.path().string());
  EXPECT_EQ(core::settings_file_path(), dir / ".config" / "Quorvantix" / "Quorvantix.toml");
}

// Portable mode is decided by the running executable's folder, so a copy of this test program
// is run from a folder of our own and reports what it found.
TEST(SettingsPath, PortableFileBesideExecutable) {
  if (std::getenv("QV_REPORT_SETTINGS_PATH")) {
    std::printf("[%s]\n", core::settings_file_path().value_or("none").c_str());
    return;
  }
  qv::test::TempDir dir;
  fs::create_directory(dir / "bin");
  const fs::path copy = dir / "bin" / "settings_probe";
  fs::copy_file("/proc/self/exe", copy);
  fs::permissions(copy, fs::perms::owner_all);
  core_test::EnvGuard report("QV_REPORT_SETTINGS_PATH", "1");
  core_test::EnvGuard xdg("XDG_CONFIG_HOME", (dir / "config").string());
  const std::vector<std::string> argv = {copy.string(), "--gtest_filter=SettingsPath.PortableFileBesideExecutable"};
  auto r = qv::test::run(argv);
  EXPECT_NE(r.out.find("[" + (dir / "config" / "Quorvantix" / "Quorvantix.toml").string() + "]"), std::string::npos)
      << r.out << r.err;
  write_bytes(dir / "bin" / "Quorvantix.toml", std::string("language = \"de\"\n"));
  r = qv::test::run(argv);
  EXPECT_NE(r.out.find("[" + (dir / "bin" / "Quorvantix.toml").string() + "]"), std::string::npos) << r.out << r.err;
}

}  // namespace
