// Moving sources to the Trash: into $XDG_DATA_HOME/Trash with its .trashinfo, or nowhere (the
// file stays) where no Trash can take it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>

#include "platform/trash.hpp"
#include "qv/test_support.hpp"

namespace {

namespace fs = std::filesystem;

// GLib reads HOME and XDG_DATA_HOME once per process, so every test shares one home set up
// before the first GIO call.
class Trash : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    home_ = new qv::test::TempDir();
    setenv("HOME", home_->path().c_str(), 1);
    setenv("XDG_DATA_HOME", (home_->path() / "data").c_str(), 1);
  }
  static void TearDownTestSuite() {
    delete home_;
    home_ = nullptr;
  }
  static fs::path home() { return home_->path(); }
  static fs::path trash() { return home_->path() / "data" / "Trash"; }

 private:
  static inline qv::test::TempDir* home_ = nullptr;
};

TEST_F(Trash, FileMovesToTheTrashWithItsInfo) {
  const fs::path dir = home() / "photos with space";
  fs::create_directories(dir);
  const fs::path src = dir / "sunset 50%.jpg";
  qv::test::write_bytes(src, std::string("jpeg bytes"));
  ASSERT_TRUE(platform::move_to_trash(src));
  EXPECT_FALSE(fs::exists(src));
  EXPECT_EQ(qv::test::read_text(trash() / "files" / "sunset 50%.jpg"), "jpeg bytes");
  const std::string info = qv::test::read_text(trash() / "info" / "sunset 50%.jpg.trashinfo");
  EXPECT_NE(info.find("[Trash Info]"), std::string::npos) << info;
  EXPECT_NE(info.find("Path="), std::string::npos) << info;
  EXPECT_NE(info.find("DeletionDate="), std::string::npos) << info;

  // A second file of the same name does not replace the first one in the Trash.
  qv::test::write_bytes(src, std::string("second"));
  ASSERT_TRUE(platform::move_to_trash(src));
  EXPECT_EQ(qv::test::read_text(trash() / "files" / "sunset 50%.jpg"), "jpeg bytes");
  int count = 0;
  for (const auto& e : fs::directory_iterator(trash() / "files")) count += e.path().filename().string().starts_with("sunset");
  EXPECT_EQ(count, 2);
}

TEST_F(Trash, MissingFileIsFalse) {
  EXPECT_FALSE(platform::move_to_trash(home() / "no-such-file.png"));
  EXPECT_FALSE(platform::move_to_trash(""));
}

TEST_F(Trash, FileOnAMountWithoutTrashStays) {
  // /dev/shm is a system-internal mount: GIO keeps no Trash there and refuses.
  struct stat shm {}, here {};
  if (::stat("/dev/shm", &shm) != 0 || ::stat(home().c_str(), &here) != 0 || shm.st_dev == here.st_dev)
    GTEST_SKIP() << "/dev/shm is not a mount of its own here";
  char name[] = "/dev/shm/qv-trash-XXXXXX";
  const int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  close(fd);
  EXPECT_FALSE(platform::move_to_trash(name));
  EXPECT_TRUE(fs::exists(name));
  fs::remove(name);
}

}  // namespace
