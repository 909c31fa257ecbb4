/*
 * Checks the per-user temporary root below TMPDIR and the fresh directories made inside it. The
 * fixture points TMPDIR at its own TempDir before each test and restores it afterwards, so a test
 * can plant a link, a file or a loose directory where the root belongs.
 */
#include "platform/fs_temp.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "qv/test_support.hpp"

namespace fs = std::filesystem;

namespace {

class TempRootTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Copied into a string because the setenv below may invalidate the pointer from getenv.
    if (const char* old = std::getenv("TMPDIR")) saved = old;
    setenv("TMPDIR", dir.path().c_str(), 1);
  }
  void TearDown() override {
    if (saved.empty()) unsetenv("TMPDIR");
    else setenv("TMPDIR", saved.c_str(), 1);
  }
  std::string saved;
  // The effective user id is part of the name: user 1000 gets "Quorvantix-1000".
  fs::path expected_root() const { return dir / ("Quorvantix-" + std::to_string(geteuid())); }
  qv::test::TempDir dir;
};

TEST_F(TempRootTest, CreatesPrivateRoot) {
  auto root = platform::user_temp_root();
  ASSERT_TRUE(root) << root.error().message;
  EXPECT_EQ(*root, expected_root());
  struct stat st {};
  // lstat does not follow links, so S_ISDIR holds only for a real directory.
  ASSERT_EQ(lstat(root->c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(TempRootTest, RefusesSymlinkedRoot) {
  fs::create_directory(dir / "elsewhere");
  fs::create_directory_symlink(dir / "elsewhere", expected_root());
  EXPECT_FALSE(platform::user_temp_root());
  EXPECT_FALSE(platform::make_private_temp_dir());
}

TEST_F(TempRootTest, RefusesPlainFileAsRoot) {
  qv::test::write_bytes(expected_root(), std::string("x"));
  EXPECT_FALSE(platform::user_temp_root());
}

TEST_F(TempRootTest, TightensLooseMode) {
  fs::create_directory(expected_root());
  // A separate chmod is needed because the umask would trim the mode at creation.
  chmod(expected_root().c_str(), 0777);
  ASSERT_TRUE(platform::user_temp_root());
  struct stat st {};
  ASSERT_EQ(stat(expected_root().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(TempRootTest, PrivateDirsAreFreshAndPrivate) {
  auto a = platform::make_private_temp_dir();
  auto b = platform::make_private_temp_dir();
  ASSERT_TRUE(a && b);
  EXPECT_NE(*a, *b);
  EXPECT_EQ(a->parent_path(), expected_root());
  // The same length as a braced GUID: 32 digits, 4 hyphens and 2 braces.
  EXPECT_EQ(a->filename().string().size(), 38u);
  struct stat st {};
  ASSERT_EQ(stat(a->c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

}  // namespace
