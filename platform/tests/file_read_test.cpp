// Whole-file reads: regular files only, refused without blocking or reading when they cannot be
// pictures of the allowed size.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "platform/file_read.hpp"
#include "qv/test_support.hpp"

namespace {

namespace fs = std::filesystem;

TEST(FileRead, RegularFilesOnlyAndWithinTheCap) {
  qv::test::TempDir dir;
  qv::test::write_bytes(dir / "small", std::string("0123456789"));
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);  // no writer: a plain open would hang
  fs::create_symlink("/dev/zero", dir / "zero");
  fs::create_directory(dir / "folder");
  {
    std::ofstream(dir / "sparse") << "x";
  }
  fs::resize_file(dir / "sparse", 1ull << 40);  // a hole: no disk, and no memory either

  const auto small = platform::read_file(dir / "small", 100);
  ASSERT_TRUE(small) << small.error().message;
  EXPECT_EQ(small->size(), 10u);
  auto head = platform::InputFile::open(dir / "small");
  ASSERT_TRUE(head);
  EXPECT_EQ(head->read_head(4)->size(), 4u);

  struct Case {
    const char* name;
    std::uint64_t cap;
    std::errc code;
    const char* says;
  } cases[] = {
      {"small", 9, std::errc::file_too_large, "10 bytes"},
      {"sparse", 1 << 20, std::errc::file_too_large, "bytes"},
      {"fifo", 100, std::errc::invalid_argument, "named pipe"},
      {"zero", 100, std::errc::invalid_argument, "device"},
      {"folder", 100, std::errc::invalid_argument, "folder"},
      {"missing", 100, std::errc::no_such_file_or_directory, "missing"},
  };
  for (const auto& c : cases) {
    const auto r = platform::read_file(dir / c.name, c.cap);
    ASSERT_FALSE(r) << c.name;
    EXPECT_EQ(r.error().code, c.code) << c.name;
    EXPECT_THAT(r.error().message, testing::HasSubstr(c.says)) << c.name;
    EXPECT_THAT(r.error().message, testing::HasSubstr((dir / c.name).string())) << c.name;
  }
}

}  // namespace
