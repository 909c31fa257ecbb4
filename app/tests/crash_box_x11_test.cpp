// A real crash of the program (SIGSEGV while it waits for its list) under an X server: the crash
// handler brings up the crash box with the report's head; closing the box ends the helper, and
// then the program ends with the signal and leaves no report file behind.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <thread>

#include "child_program.hpp"

namespace {

using app_test::ChildOptions;
using app_test::ChildProgram;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

bool wait_for(const std::function<bool()>& done, std::chrono::milliseconds limit = 30s) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

// The crash handler is in place once the program (not the fork before its exec, which still
// has the test's handlers) catches SIGSEGV.
bool catches_segv(pid_t pid) {
  std::error_code ec;
  if (fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec) != fs::path(QV_APP_BINARY)) return false;
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (!line.starts_with("SigCgt:")) continue;
    const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
    return (mask >> (SIGSEGV - 1)) & 1;
  }
  return false;
}

std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

TEST(CrashBoxX11, SegfaultShowsTheReportHeadUntilClosed) {
  qv::test::TempDir tmp;
  ChildOptions options;
  options.env = {{"TMPDIR", tmp.path().string()},
                 {"XDG_CONFIG_HOME", (tmp / "config").string()},
                 {"TLIB_DIALOG_DEBUG", ""},
                 // The sanitizer runtime leaves the fatal signals to the program's own handler.
                 {"ASAN_OPTIONS", "handle_segv=0:allow_user_segv_handler=1:detect_leaks=0"}};
  ChildProgram program({"/conv", "PNG"}, options);
  ASSERT_TRUE(wait_for([&] { return catches_segv(program.pid()); })) << program.stderr_text();
  ASSERT_EQ(kill(program.pid(), SIGSEGV), 0);

  std::string window;
  ASSERT_TRUE(wait_for([&] {
    window = first_line(qv::test::run({"xdotool", "search", "--onlyvisible", "--name", "^Quorvantix$"}).out);
    return !window.empty();
  })) << program.stderr_text();
  const std::string helper = first_line(qv::test::run({"xdotool", "getwindowpid", window}).out);
  ASSERT_FALSE(helper.empty());
  EXPECT_NE(helper, std::to_string(program.pid()));  // drawn by a helper, not by the failing process

  // The box shows the report's first lines, from "executable" to the exception message.
  const std::string err = program.stderr_text();
  const std::string shown = "[tlib-dialog] message box \"Quorvantix\": executable        : Quorvantix\\nversion";
  EXPECT_NE(err.find(shown), std::string::npos) << err;
  EXPECT_NE(err.find("\\nexception message : "), std::string::npos) << err;
  EXPECT_EQ(err.find("operating system"), std::string::npos) << err;

  // The failing process waits for the box.
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(waitpid(program.pid(), nullptr, WNOHANG), 0);
  ASSERT_TRUE(qv::test::run({"xdotool", "windowactivate", "--sync", window, "key", "--clearmodifiers", "Escape"}).ok());
  ASSERT_TRUE(wait_for([&] { return kill(std::stoi(helper), 0) != 0; }));
  const auto exit = program.wait(false);
  EXPECT_EQ(exit.signal, SIGSEGV);
  const fs::path root = tmp / ("Quorvantix-" + std::to_string(getuid()));
  for (const auto& e : fs::directory_iterator(root))
    EXPECT_FALSE(e.path().filename().string().starts_with("crash-")) << e.path();
}

}  // namespace
