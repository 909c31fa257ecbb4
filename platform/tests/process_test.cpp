// Child processes: exit codes, argument vector, environment, working folder, cancellation of
// the whole process group.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/process.hpp"
#include "process_group_probe.hpp"
#include "qv/test_support.hpp"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using platform::run_process;

const fs::path SH = "/bin/sh";

using platform::test::group_gone_within;
using platform::test::live_members;
using platform::test::read_number;

TEST(Process, ExitCodesAndStartFailure) {
  struct Case {
    std::vector<std::string> args;
    bool finished;
    std::uint32_t code;
  } cases[] = {
      {{"-c", "exit 0"}, true, 0},
      {{"-c", "exit 3"}, true, 3},
      {{"-c", "kill -TERM $$"}, true, 128 + 15},
  };
  for (const auto& c : cases) {
    const auto r = run_process(SH, c.args);
    EXPECT_EQ(r.finished, c.finished) << c.args[1];
    EXPECT_EQ(r.exit_code, c.code) << c.args[1];
  }
  const auto missing = run_process("/no/such/program", {});
  EXPECT_FALSE(missing.finished);
}

TEST(Process, ArgumentsEnvironmentFolderAndNullStreams) {
  qv::test::TempDir dir;
  const std::vector<std::string> odd = {"-leading dash", "50%.png", "with space", "[0]", "quote\"s", ""};
  std::vector<std::string> args = {"-c", "printf '%s\\n' \"$@\" > args; pwd > where; printf '%s' \"$QV_PROBE\" > env; cat > stdin",
                                   "sh"};
  args.insert(args.end(), odd.begin(), odd.end());
  platform::ProcessOptions options;
  options.working_dir = dir.path();
  options.env = {{"QV_PROBE", "a=b c"}};
  const auto r = run_process(SH, args, options);
  ASSERT_TRUE(r.finished);
  EXPECT_EQ(r.exit_code, 0u);
  std::string expected;
  for (const auto& a : odd) expected += a + "\n";
  EXPECT_EQ(qv::test::read_text(dir / "args"), expected);
  EXPECT_EQ(fs::path(qv::test::read_text(dir / "where").substr(0, qv::test::read_text(dir / "where").size() - 1)),
            fs::canonical(dir.path()));
  EXPECT_EQ(qv::test::read_text(dir / "env"), "a=b c");
  EXPECT_EQ(qv::test::read_text(dir / "stdin"), "");  // standard input is the null device
}

TEST(Process, CancelKillsTheWholeGroupPromptly) {
  qv::test::TempDir dir;
  platform::ProcessOptions options;
  options.working_dir = dir.path();
  std::atomic<bool> stop{false};
  std::thread trigger([&] {
    // Wait until the shell and its two helpers run, then press stop.
    for (int i = 0; i < 400 && !fs::exists(dir / "ready"); ++i) std::this_thread::sleep_for(5ms);
    stop = true;
  });
  const auto started = std::chrono::steady_clock::now();
  const auto r = run_process(SH, {"-c", "echo $$ > pgid; sleep 30 & sleep 30 & touch ready; wait"}, options,
                             [&] { return stop.load(); });
  trigger.join();
  EXPECT_FALSE(r.finished);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
  const long pgid = read_number(dir / "pgid");
  ASSERT_GT(pgid, 1);
  EXPECT_TRUE(group_gone_within(pgid, 100ms)) << live_members(pgid) << " left in group " << pgid;
}

TEST(Process, HelpersLeftBehindAreEndedWithTheChild) {
  qv::test::TempDir dir;
  platform::ProcessOptions options;
  options.working_dir = dir.path();
  const auto r = run_process(SH, {"-c", "echo $$ > pgid; sleep 30 & exit 0"}, options);
  ASSERT_TRUE(r.finished);
  EXPECT_EQ(r.exit_code, 0u);
  EXPECT_TRUE(group_gone_within(read_number(dir / "pgid"), 100ms));
}

TEST(Process, ProgramLookupOnPath) {
  const auto sh = platform::find_program_on_path("sh");
  ASSERT_TRUE(sh.has_value());
  EXPECT_TRUE(platform::is_executable_file(*sh));
  EXPECT_FALSE(platform::find_program_on_path("qv-no-such-program-here").has_value());
  EXPECT_FALSE(platform::find_program_on_path("bin/sh").has_value());
  EXPECT_FALSE(platform::is_executable_file("/tmp"));
}

}  // namespace
