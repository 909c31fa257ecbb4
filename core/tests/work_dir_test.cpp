/*
 * Exercises work folder creation and removal, the commit of a staged file under a free name, and
 * the cleanup of old temporary copies. The tests that touch files each work in a TempDir of their
 * own and judge by what is on disk afterwards. Entry counts catch leftovers that checks on single
 * names would miss. The name tests compare tables of input and expected answer.
 */
#include "core/work_dir.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <ctime>

#include "env_guard.hpp"
#include "qv/test_support.hpp"
#include "unprivileged.hpp"

namespace fs = std::filesystem;
using qv::test::read_text;
using qv::test::write_bytes;

namespace {

// Counts direct entries only, without descending; hidden files count too, so a forgotten temporary
// copy shows up.
std::size_t entries_in(const fs::path& dir) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

// Sets access and modification time alike. AT_SYMLINK_NOFOLLOW stamps a link itself; without it
// old_link would stay new and its target would age instead.
void set_age(const fs::path& p, std::time_t seconds_ago) {
  const std::time_t t = std::time(nullptr) - seconds_ago;
  struct timespec ts[2] = {{t, 0}, {t, 0}};
  utimensat(AT_FDCWD, p.c_str(), ts, AT_SYMLINK_NOFOLLOW);
}

TEST(WorkDir, PrivateFoldersUnderUserRoot) {
  qv::test::TempDir tmp;
  core_test::EnvGuard env("TMPDIR", tmp.path().string());
  // TMPDIR has to be set before this call, or the folder would land outside tmp.
  auto dir = core::make_work_dir();
  ASSERT_TRUE(dir);
  EXPECT_EQ(dir->parent_path(), tmp / ("Quorvantix-" + std::to_string(geteuid())));
  // With a file inside, removal has to take the contents too; a plain rmdir would fail here.
  write_bytes(*dir / "stage.png", std::string("x"));
  core::remove_work_dir(*dir);
  EXPECT_FALSE(fs::exists(*dir));
  core::remove_work_dir(*dir);  // a second removal is harmless
}

TEST(WorkDir, GuidText) {
  const auto g = core::guid_string();
  ASSERT_TRUE(g);
  // The braces come from guid_string itself, so this ties the generated form to the one the name
  // check accepts.
  EXPECT_TRUE(core::is_temp_copy_name("~Quorvantix-" + *g + ".tmp"));
}

TEST(Commit, MovesFileIntoPlace) {
  qv::test::TempDir dir;
  write_bytes(dir / "stage", std::string("data"));
  EXPECT_FALSE(core::commit_output(dir / "stage", dir / "out" / "x.png"));  // no such folder
  fs::create_directory(dir / "out");
  EXPECT_TRUE(core::commit_output(dir / "stage", dir / "out" / "x.png"));
  EXPECT_EQ(read_text(dir / "out" / "x.png"), "data");
  EXPECT_EQ(entries_in(dir / "out"), 1u);
  EXPECT_TRUE(fs::exists(dir / "stage"));  // the staged file is left for the work folder removal
}

// Another run took the chosen name between naming and commit: the next free name is taken.
TEST(Commit, NeverReplacesAndMovesOnToTheNextName) {
  qv::test::TempDir dir;
  write_bytes(dir / "stage", std::string("new"));
  fs::create_directory(dir / "out");
  write_bytes(dir / "out" / "x.png", std::string("precious"));
  write_bytes(dir / "out" / "x (1).png", std::string("also taken"));
  EXPECT_TRUE(core::commit_output(dir / "stage", dir / "out" / "x.png"));
  EXPECT_EQ(read_text(dir / "out" / "x.png"), "precious");
  EXPECT_EQ(read_text(dir / "out" / "x (1).png"), "also taken");
  EXPECT_EQ(read_text(dir / "out" / "x (2).png"), "new");
  // The two old files plus the new one; a temporary copy left behind would make it 4.
  EXPECT_EQ(entries_in(dir / "out"), 3u);
}

TEST(Commit, NextNumberedName) {
  // A suffix is raised only when it is a plain number after a stem and a space: "a (9)" gives "a
  // (10)", while "(01)" with its leading zero and "(3)" without a stem get a new " (1)".
  const std::pair<fs::path, fs::path> cases[] = {
      {"/d/a.png", "/d/a (1).png"},         {"/d/a (1).png", "/d/a (2).png"},
      {"/d/a (9).png", "/d/a (10).png"},    {"/d/a (x).png", "/d/a (x) (1).png"},
      {"/d/a (01).png", "/d/a (01) (1).png"}, {"/d/(3).png", "/d/(3) (1).png"},
      {"/d/img-001.webp", "/d/img-001 (1).webp"},
  };
  for (const auto& [taken, next] : cases) EXPECT_EQ(core::next_numbered_name(taken), next) << taken;
}

TEST(Commit, ReadOnlyFolderFailsCleanly) {
  qv::test::TempDir dir;
  write_bytes(dir / "stage", std::string("data"));
  fs::create_directory(dir / "ro");
  // Under root the check runs as NOBODY, which must be able to read the stage and pass through the
  // parent folder; otherwise the commit would fail for the wrong reason.
  chmod((dir / "stage").c_str(), 0644);
  chmod(dir.path().c_str(), 0755);
  chmod((dir / "ro").c_str(), 0555);
  // Under root the check runs in a forked child, so only its exit status comes back, but what it
  // does to the folders is visible here.
  const bool ok = core_test::run_unprivileged([&] { return core::commit_output(dir / "stage", dir / "ro" / "x.png").has_value(); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(entries_in(dir / "ro"), 0u);
  // The same caller succeeds where it may write, so the failure above is the folder's doing.
  fs::create_directory(dir / "rw");
  chmod((dir / "rw").c_str(), 0777);
  EXPECT_TRUE(core_test::run_unprivileged([&] { return core::commit_output(dir / "stage", dir / "rw" / "x.png").has_value(); }));
}

TEST(TempNames, Shape) {
  const std::string g = "{0F8FAD5B-D9CB-469F-A165-70867728950E}";
  // The refused names each break one rule. Moving a hyphen in "{0F8FAD5BD-9CB" keeps 36 characters
  // inside the braces, so length alone cannot decide.
  const std::pair<std::string, bool> cases[] = {
      {"~Quorvantix-" + g + ".tmp", true},
      {"~QUORVANTIX-" + g + ".TMP", true},
      {"~quorvantix-{0f8fad5b-d9cb-469f-a165-70867728950e}.tmp", true},
      {"~Quorvantix-{0F8FAD5B-D9CB-469F-A165-70867728950}.tmp", false},    // 35 inside
      {"~Quorvantix-{0F8FAD5B-D9CB-469F-A165-70867728950EE}.tmp", false},  // 37 inside
      {"~Quorvantix-{0F8FAD5B-D9CB-469F-A165-70867728950G}.tmp", false},
      {"~Quorvantix-0F8FAD5B-D9CB-469F-A165-70867728950E}x.tmp", false},
      {"~Quorvantix-{0F8FAD5B-D9CB-469F-A165-70867728950E.tmp", false},
      {"~Quorvantix-{0F8FAD5BD-9CB-469F-A165-70867728950E}.tmp", false},
      {"Quorvantix-" + g + ".tmp", false},
  };
  for (const auto& [name, ok] : cases) EXPECT_EQ(core::is_temp_copy_name(name), ok) << name;
}

TEST(CleanupStaleTemp, DeletesOnlyOldTemporaryFiles) {
  qv::test::TempDir dir;
  const std::string g = "{0F8FAD5B-D9CB-469F-A165-70867728950E}";
  const fs::path old_copy = dir / ("~QUORVANTIX-" + g + ".TMP");
  const fs::path new_copy = dir / ("~Quorvantix-{1F8FAD5B-D9CB-469F-A165-70867728950E}.tmp");
  const fs::path bad_name = dir / "~Quorvantix-{0F8FAD5B-D9CB-469F-A165-7086772895}.tmp";
  const fs::path folder = dir / ("~Quorvantix-{2F8FAD5B-D9CB-469F-A165-70867728950E}.tmp");
  const fs::path old_link = dir / ("~Quorvantix-{3F8FAD5B-D9CB-469F-A165-70867728950E}.tmp");
  for (const auto& p : {old_copy, new_copy, bad_name}) write_bytes(p, std::string("x"));
  fs::create_directory(folder);
  fs::create_directory(dir / "target");
  fs::create_directory_symlink(dir / "target", old_link);
  // Ages are set after everything is created, since writing would renew them. At 172800 seconds
  // old, bad_name is spared only by its name and folder only by its type.
  for (const auto& p : {old_copy, bad_name, folder, old_link}) set_age(p, 2 * 86400);
  set_age(new_copy, 3600);
  core::cleanup_stale_temp(dir.path());
  EXPECT_FALSE(fs::exists(old_copy));
  EXPECT_TRUE(fs::exists(new_copy));
  EXPECT_TRUE(fs::exists(bad_name));
  EXPECT_TRUE(fs::is_directory(folder));
  // symlink_status looks at the link itself; a plain exists would also report a dangling link as
  // gone.
  EXPECT_FALSE(fs::exists(fs::symlink_status(old_link)));  // a link to a folder counts as a file
  EXPECT_TRUE(fs::is_directory(dir / "target"));
  // An empty path and a missing folder must simply return; an exception would fail the test.
  core::cleanup_stale_temp("");
  core::cleanup_stale_temp(dir / "missing");
}

}  // namespace
