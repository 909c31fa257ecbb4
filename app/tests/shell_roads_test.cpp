// The "/inst" and "/uninst" roads as a user meets them: the real program, in an installation
// folder of its own, with or without the extension library beside it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "qv/test_support.hpp"

namespace {

namespace fs = std::filesystem;

class ShellRoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test gets its own installation folder, because the program looks for the library
    // relative to its own place.
    program_ = tmp_ / "Quorvantix";
    // The window module comes along: "/uninst" runs from it.
    for (const auto& [built, placed] : {std::pair{fs::path(QV_APP_BINARY), program_},
                                        std::pair{fs::path(QV_WINDOW_MODULE), tmp_ / fs::path(QV_WINDOW_MODULE).filename()}}) {
      std::error_code ec;
      // A hard link is quick but cannot cross file systems; the copy is used when linking fails.
      fs::create_hard_link(built, placed, ec);
      if (ec) fs::copy_file(built, placed);
    }
    library_ = tmp_ / "shell" / "x64" / "libQuorvantixShl.so";
    for (const char* dir : {"data", "config", "registry"}) fs::create_directories(tmp_ / dir);
    setenv("XDG_DATA_HOME", (tmp_ / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (tmp_ / "config").c_str(), 1);
    setenv("QUORVANTIX_REGISTRY_DIR", (tmp_ / "registry").c_str(), 1);
    // A fixed locale lets the error output be compared word for word.
    setenv("LC_ALL", "C", 1);
  }
  void place_library(const char* built) {
    fs::create_directories(library_.parent_path());
    fs::copy_file(built, library_);
  }
  qv::test::RunResult run(const char* road) { return qv::test::run({program_.string(), road}); }
  // The service menu file for KDE's file manager, looked up below XDG_DATA_HOME.
  fs::path dolphin() const { return tmp_ / "data/kio/servicemenus/quorvantix-convert.desktop"; }

  qv::test::TempDir tmp_;
  fs::path program_, library_;
};

TEST_F(ShellRoadTest, AMissingOrOlderLibraryIsReportedAndNotCalled) {
  struct Case {
    const char* library;  // placed beside the program; none: no shell/x64 folder at all
    std::string message;
  };
  // The order matters: a placed library stays in the folder, so the case without one has to run
  // first.
  const Case cases[] = {
      {nullptr, "not found: "},
      {QV_OLD_EXTENSION, "exports missing (old DLL?): "},  // its exports abort when called
  };
  for (const Case& c : cases) {
    if (c.library) place_library(c.library);
    for (const char* road : {"/inst", "/uninst"}) {
      const auto r = run(road);
      // The exit code is 0 although nothing was registered; only the error output tells of the
      // failure.
      EXPECT_EQ(r.exit_code, 0) << road;
      EXPECT_EQ(r.err, "[shell] " + c.message + library_.string() + "\n") << road;
    }
  }
}

TEST_F(ShellRoadTest, AFailedRegistrationShowsTheCodeAndTheLibrarysText) {
  place_library(QV_SHELL_EXTENSION);
  // "plain" is a file, so no registry folder can be made below it and the library's write has to
  // fail. The library loads and is called, unlike in the test above.
  qv::test::write_bytes(tmp_ / "plain", std::string("x"));
  setenv("QUORVANTIX_REGISTRY_DIR", (tmp_ / "plain/registry").c_str(), 1);
  const auto r = run("/inst");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, "[shell] 0x80004005 classic: registry write failed\n");
}

TEST_F(ShellRoadTest, InstallThenUninstall) {
  place_library(QV_SHELL_EXTENSION);
  // Upper case on purpose: the road is matched without regard to case.
  auto r = run("/INST");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, "");
  ASSERT_TRUE(fs::exists(dolphin()));
  // The menu entry names the program by its full path in quotes, so a folder name with spaces
  // stays one argument. The file manager replaces %F with the selected files.
  EXPECT_NE(qv::test::read_text(dolphin()).find("Exec=\"" + program_.string() + "\" /auto JPG %F"),
            std::string::npos);
  r = run("/uninst");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, "");
  // Uninstalling deletes the menu file itself and does not merely empty it.
  EXPECT_FALSE(fs::exists(dolphin()));
}

}  // namespace
