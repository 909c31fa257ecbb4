// Recycling a source through the engine: into the Trash with its .trashinfo, never deleted.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/recycle.hpp"
#include "qv/test_support.hpp"

namespace {

namespace fs = std::filesystem;

TEST(Recycle, SourceGoesToTheTrashOrStays) {
  qv::test::TempDir home;
  // GLib reads these once per process; this test program makes no other GIO call.
  setenv("HOME", home.path().c_str(), 1);
  setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
  const fs::path src = home / "converted source.png";
  qv::test::write_bytes(src, std::string("png"));
  ASSERT_TRUE(core::recycle_file(src));
  EXPECT_FALSE(fs::exists(src));
  EXPECT_TRUE(fs::exists(home / "data" / "Trash" / "files" / "converted source.png"));
  EXPECT_TRUE(fs::exists(home / "data" / "Trash" / "info" / "converted source.png.trashinfo"));
  EXPECT_FALSE(core::recycle_file(src));  // already gone
}

}  // namespace
