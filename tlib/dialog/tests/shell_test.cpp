// Opening URLs and folders through a fake xdg-open on PATH that records its argument vector.
#include <QFileDialog>

#include "dialog_test_support.hpp"
#include "opener.hpp"
#include "tlib/dialog/shell.hpp"

using namespace dialog_test;
using tlib::dialog::open_folder;
using tlib::dialog::open_url;

namespace {

// Gives each test its own fake opener and a known user for it to run as. The opener is a member,
// so PATH is changed before `SetUp` and restored after `TearDown`.
class Shell : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("SUDO_UID");
    unsetenv("PKEXEC_UID");
    // Must follow the clearing above: as root this call sets SUDO_UID, which would otherwise be
    // removed again.
    uid_ = expected_opener_uid();
  }
  void TearDown() override {
    unsetenv("SUDO_UID");
    unsetenv("PKEXEC_UID");
  }
  FakeOpener opener_;
  std::string uid_;
};

TEST_F(Shell, WebAddressIsOneArgument) {
  const std::string url = "https://example.org/a b?q=1&r=<2>";  // a space is refused; see below
  // White space around the address is trimmed, and the `&` and `#` arrive untouched inside a
  // single argument.
  ASSERT_TRUE(open_url("  https://example.org/path?q=1&r=2#top \n"));
  ASSERT_TRUE(opener_.wait_for_calls(1));
  const auto calls = opener_.calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].uid, uid_);
  EXPECT_EQ(calls[0].args, std::vector<std::string>{"https://example.org/path?q=1&r=2#top"});
  EXPECT_FALSE(open_url(url));
}

TEST_F(Shell, EverythingButAbsoluteWebAddressesIsRefused) {
  const std::string refused[] = {
      "file:///etc/passwd",
      "javascript:alert(1)",
      "-https://example.org/",
      "--help",
      "ftp://example.org/",
      "https://",
      "http://",
      "https://:443/",
      "example.org",
      std::string("https://example.org/\x01x"),
      "https://example.org/\nhttps://evil.example/",
      "https://example.org/\x7f",
      "https://example.org/a\xc2\x85" "b",  // NEL, a C1 control (at the ends it is white space)
      "",
      "   ",
  };
  for (const std::string& url : refused) EXPECT_FALSE(open_url(url)) << url;
  // A good one afterwards is the only start recorded.
  ASSERT_TRUE(open_url("http://example.org"));
  ASSERT_TRUE(opener_.wait_for_calls(1));
  const auto calls = opener_.calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].args, std::vector<std::string>{"http://example.org"});
}

TEST_F(Shell, FoldersMustExistAndBeAbsolute) {
  qv::test::TempDir dir;
  EXPECT_FALSE(open_folder("relative/folder"));
  EXPECT_FALSE(open_folder(dir / "missing"));
  qv::test::write_bytes(dir / "file.txt", std::string("x"));
  // The path exists but is a file, so existence alone is not enough.
  EXPECT_FALSE(open_folder(dir / "file.txt"));
  // The name starts with a dash and holds a space, yet it must arrive as one argument, the
  // absolute path.
  const fs::path odd = dir / "-odd name";
  fs::create_directory(odd);
  ASSERT_TRUE(open_folder(odd));
  ASSERT_TRUE(opener_.wait_for_calls(1));
  EXPECT_EQ(opener_.calls()[0].args, std::vector<std::string>{odd.string()});
}

TEST_F(Shell, FileDialogFolder) {
  qv::test::TempDir dir;
  QFileDialog dialog;
  ASSERT_TRUE(tlib::dialog::file_dialog_set_folder(dialog, dir.path()).has_value());
  // Compared with the canonical path, since the temporary directory may itself be reached through
  // a symbolic link.
  EXPECT_EQ(fs::path(dialog.directory().absolutePath().toStdString()), fs::canonical(dir.path()));
  const auto missing = tlib::dialog::file_dialog_set_folder(dialog, dir / "missing");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().kind, "folder");
}

class ShellAsRoot : public Shell {
 protected:
  // Skipping here also keeps the test body from running. For root, the base set-up names an
  // invoking user, so SUDO_UID is removed again and each test begins without one.
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "needs root";
    Shell::SetUp();
    unsetenv("SUDO_UID");
  }
};

TEST_F(ShellAsRoot, WithoutAnInvokingUserNothingOpens) {
  // Values that name no usable user count as none.
  for (const char* value : {"", "0", "abc", "12x", "-5", "4294967295"}) {
    // "0" is root itself, "12x" shows that the whole text must be a number, and 4294967295 is the
    // 32-bit form of -1, which is reserved as no user id.
    setenv("SUDO_UID", value, 1);
    EXPECT_FALSE(open_url("https://example.org/")) << value;
  }
  unsetenv("SUDO_UID");
  EXPECT_FALSE(open_url("https://example.org/"));
  EXPECT_FALSE(open_folder("/tmp"));
  // Proof that nothing was started: the next start is the first record.
  setenv("PKEXEC_UID", "65534", 1);
  // PKEXEC_UID names the user when SUDO_UID is absent.
  ASSERT_TRUE(open_url("https://example.org/after"));
  ASSERT_TRUE(opener_.wait_for_calls(1));
  const auto calls = opener_.calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].uid, "65534");
  EXPECT_EQ(calls[0].args, std::vector<std::string>{"https://example.org/after"});
}

TEST_F(ShellAsRoot, InvokingUserRunsTheOpenerWithItsOwnHome) {
  setenv("SUDO_UID", "65534", 1);
  // The second argument is the user id to decide for, so both the root and the ordinary case can
  // be checked in one process.
  const auto command = tlib::dialog::detail::opener_command("https://example.org/", 0);
  ASSERT_TRUE(command.has_value());
  EXPECT_EQ(command->argv.front(), "setpriv");
  EXPECT_EQ(command->argv.back(), "https://example.org/");
  bool home = false;
  // Relies on the system's user database listing 65534 with the home directory `/nonexistent`.
  for (const auto& [name, value] : command->env_set) home = home || (name == "HOME" && value == "/nonexistent");
  EXPECT_TRUE(home);
  // A user with no entry in the user database cannot be opened as.
  setenv("SUDO_UID", "3999999", 1);
  EXPECT_FALSE(tlib::dialog::detail::opener_command("https://example.org/", 0).has_value());
  // Not root: the opener itself, nothing switched.
  const auto plain = tlib::dialog::detail::opener_command("https://example.org/", 1000);
  ASSERT_TRUE(plain.has_value());
  // SUDO_UID is still set at this point, which shows that it is ignored for a caller who is not
  // root.
  EXPECT_EQ(plain->argv, (std::vector<std::string>{"xdg-open", "https://example.org/"}));
}

}  // namespace

QV_DIALOG_TEST_MAIN()
