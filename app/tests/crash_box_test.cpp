// The crash box's text and its mode without a display: the report's head reaches standard error.
#include <gtest/gtest.h>

#include "app/crash_box.hpp"
#include "child_program.hpp"

namespace {

using app_test::ChildOptions;
using app_test::ChildProgram;
namespace fs = std::filesystem;

// Checks the crash box at two levels: the function that cuts a report down to its head is called
// directly on a table of texts, and the program is run as a child with /crashbox and a path. Both
// use this sample head with its CRLF line ends. The child gets empty display variables, so its
// answer can be read from standard error.
const std::string HEAD =
    "executable        : Quorvantix\r\n"
    "version           : 2.2.0.0\r\n"
    "application       : Quorvantix\r\n"
    "compiled with     : gcc 12.2.0\r\n"
    "exception message : Segmentation Fault in Quorvantix + 0000F16C (write)\r\n";

TEST(CrashBoxText, TheHeadOfTheReport) {
  const std::string shown =
      "executable        : Quorvantix\nversion           : 2.2.0.0\napplication       : Quorvantix\n"
      "compiled with     : gcc 12.2.0\nexception message : Segmentation Fault in Quorvantix + 0000F16C (write)";
  // The head ends at the first blank line or at the end of the text, CRLF becomes LF, and the last
  // line end is dropped. A byte that is not valid UTF-8 turns into U+FFFD, the three bytes EF BF
  // BD.
  struct Case {
    std::string report;
    std::string text;
  } cases[] = {
      {HEAD + "\r\noperating system  : Debian\r\n", shown},
      {HEAD, shown},
      {"one\ntwo\n\nthree", "one\ntwo"},
      {"", ""},
      {std::string(20, 'l') + "\r\n" + std::string(20, 'l') + "\r\n", std::string(20, 'l') + "\n" + std::string(20, 'l')},
      {"bad \xff byte\r\n", "bad \xef\xbf\xbd byte"},
  };
  for (const Case& c : cases) EXPECT_EQ(app::crash_box_text(c.report), c.text) << c.report;
  // Bounded however the file looks.
  std::string many;
  for (int i = 0; i < 50; ++i) many += std::string(1000, 'x') + "\n";
  const std::string cut = app::crash_box_text(many);
  // Seven line ends mean that eight of the fifty lines remain. Eight lines of 300 bytes plus those
  // seven come to 2407, just under the limit of 2408, so the long lines must be cut as well.
  EXPECT_EQ(std::count(cut.begin(), cut.end(), '\n'), 7);
  EXPECT_LT(cut.size(), 8u * 301u);
}

struct BoxRun {
  int exit_code;
  std::string err;
};

BoxRun crash_box(const std::vector<std::string>& args) {
  ChildOptions options;
  options.env = {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}};
  ChildProgram p(args, options);
  const auto exit = p.wait();
  return {exit.exit_code, p.stderr_text()};
}

TEST(CrashBoxMode, WithoutADisplayTheHeadGoesToStandardError) {
  qv::test::TempDir dir;
  qv::test::write_bytes(dir / "crash-1.txt", HEAD + "\r\nrest of the report\r\n");
  const BoxRun r = crash_box({"/crashbox", (dir / "crash-1.txt").string()});
  // The code is 1 here just as for a refused report; only the text on standard error tells the two
  // apart.
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("exception message : Segmentation Fault in Quorvantix"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("rest of the report"), std::string::npos) << r.err;
}

TEST(CrashBoxMode, MissingOrLinkedReportsAreRefused) {
  qv::test::TempDir dir;
  qv::test::write_bytes(dir / "real.txt", HEAD);
  fs::create_symlink(dir / "real.txt", dir / "link.txt");
  // No path, an absent file, a symbolic link and a folder. The link points to a valid report, so
  // finding none of its text in the output shows that it was not followed.
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"/crashbox"}, {"/crashbox", (dir / "missing.txt").string()}, {"/crashbox", (dir / "link.txt").string()},
           {"/crashbox", dir.path().string()}}) {
    const BoxRun r = crash_box(args);
    EXPECT_EQ(r.exit_code, 1) << args.size();
    EXPECT_NE(r.err.find("Quorvantix: "), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Segmentation"), std::string::npos) << r.err;
  }
}

}  // namespace
