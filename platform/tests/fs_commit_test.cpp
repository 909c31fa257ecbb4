/*
 * Checks the ways a file gets its contents or its name: a copy that only creates, a rename that
 * refuses to replace, and an atomic rewrite, plus the lookup of the running program's folder. The
 * file tests work in a TempDir of their own and look at both the returned result and what is on
 * disk afterwards. The last write test ends a forked child in mid-write to see what a crash leaves
 * behind.
 */
#include "platform/fs_commit.hpp"
#include "platform/fs_atomic.hpp"
#include "platform/fs_exe.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "qv/test_support.hpp"

namespace fs = std::filesystem;
using qv::test::read_text;
using qv::test::write_bytes;

namespace {

TEST(CopyExclusive, CopiesIntoNewFile) {
  qv::test::TempDir dir;
  // The lone 'z' gives the run of equal bytes a position, so a block written at the wrong offset
  // shows up in the comparison.
  std::string big(300000, 'a');
  big[12345] = 'z';
  write_bytes(dir / "src", big);
  EXPECT_TRUE(platform::copy_file_exclusive(dir / "src", dir / "dst"));
  EXPECT_EQ(read_text(dir / "dst"), big);
}

TEST(CopyExclusive, NeverTouchesExistingOrFollowsLinks) {
  qv::test::TempDir dir;
  write_bytes(dir / "src", std::string("new"));
  write_bytes(dir / "dst", std::string("old"));
  const auto refused = platform::copy_file_exclusive(dir / "src", dir / "dst");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, std::errc::file_exists);
  EXPECT_THAT(refused.error().message, testing::HasSubstr((dir / "dst").string()));
  EXPECT_EQ(read_text(dir / "dst"), "old");
  // The link dangles, so an open that followed it would create "target"; the check on that name
  // proves the refusal came from the link itself.
  fs::create_symlink(dir / "target", dir / "link");
  EXPECT_FALSE(platform::copy_file_exclusive(dir / "src", dir / "link"));
  EXPECT_FALSE(fs::exists(dir / "target"));
}

TEST(CopyExclusive, MissingSourceLeavesNothing) {
  qv::test::TempDir dir;
  EXPECT_FALSE(platform::copy_file_exclusive(dir / "nope", dir / "dst"));
  EXPECT_FALSE(fs::exists(dir / "dst"));
}

TEST(RenameNoReplace, MovesOrRefuses) {
  qv::test::TempDir dir;
  write_bytes(dir / "a", std::string("A"));
  write_bytes(dir / "b", std::string("B"));
  const auto refused = platform::rename_no_replace(dir / "a", dir / "b");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, std::errc::file_exists);
  EXPECT_EQ(read_text(dir / "b"), "B");
  EXPECT_TRUE(fs::exists(dir / "a"));
  EXPECT_TRUE(platform::rename_no_replace(dir / "a", dir / "c"));
  EXPECT_EQ(read_text(dir / "c"), "A");
  EXPECT_FALSE(fs::exists(dir / "a"));
}

TEST(WriteFileAtomic, ReplacesAndKeepsMode) {
  qv::test::TempDir dir;
  write_bytes(dir / "f", std::string("old"));
  // Setting the mode by hand lets the check below tell a kept mode from a default one.
  chmod((dir / "f").c_str(), 0600);
  EXPECT_TRUE(platform::write_file_atomic(dir / "f", "new"));
  EXPECT_EQ(read_text(dir / "f"), "new");
  struct stat st {};
  ASSERT_EQ(stat((dir / "f").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // One entry means that only "f" remains, with no temporary file beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(WriteFileAtomic, KilledBeforeRenameKeepsOldFile) {
  qv::test::TempDir dir;
  write_bytes(dir / "f", std::string("old"));
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // SIGKILL cannot be caught, so no cleanup code runs in the child, just as in a real crash.
    platform::write_file_atomic(dir / "f", "new", [] { kill(getpid(), SIGKILL); });
    // Reached only when the callback did not fire; the normal exit then fails the WIFSIGNALED
    // check in the parent. _exit also skips the destructor of the child's copy of TempDir.
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(read_text(dir / "f"), "old");
}

TEST(ExecutableDir, IsFolderOfThisTest) {
  auto dir = platform::executable_dir();
  ASSERT_TRUE(dir);
  EXPECT_TRUE(fs::is_directory(*dir));
}

}  // namespace
