// Child processes: exit codes, argument vector, environment, working folder, cancellation of
// the whole process group.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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
  // A child ended by a signal reports 128 plus the signal number, so SIGTERM (15) gives 143. The
  // second row ends its stderr with an empty line, which must not displace "last words".
  struct Case {
    std::vector<std::string> args;
    std::uint32_t code;
    std::string last_stderr_line;
  } cases[] = {
      {{"-c", "exit 0"}, 0, ""},
      {{"-c", "echo first >&2; echo 'last words' >&2; echo >&2; exit 3"}, 3, "last words"},
      {{"-c", "kill -TERM $$"}, 128 + 15, ""},
  };
  for (const auto& c : cases) {
    const auto r = run_process(SH, c.args);
    ASSERT_TRUE(r) << c.args[1];
    EXPECT_EQ(r->exit_code, c.code) << c.args[1];
    EXPECT_EQ(r->last_stderr_line, c.last_stderr_line) << c.args[1];
  }
  // A program that cannot be started is an error, not a result with an exit code, so callers can
  // tell it from a child that ran and failed.
  const auto missing = run_process("/no/such/program", {});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().code, std::errc::no_such_file_or_directory);
  EXPECT_THAT(missing.error().message, testing::HasSubstr("/no/such/program"));
}

TEST(Process, CapturedOutputAndItsLimit) {
  platform::ProcessOptions options;
  // Room for 1048576 bytes, well above the 300003 produced: 300000 zero bytes plus "end". That is
  // more than a Linux pipe holds by default, so the output has to be drained while the child runs.
  options.capture_stdout_max = 1 << 20;
  const auto r = run_process(SH, {"-c", "head -c 300000 /dev/zero; printf end"}, options);
  ASSERT_TRUE(r);
  ASSERT_EQ(r->stdout_bytes.size(), 300003u);
  EXPECT_EQ(std::string(r->stdout_bytes.end() - 3, r->stdout_bytes.end()), "end");
  options.capture_stdout_max = 1000;
  // This cat never ends by itself, so the call can return only by stopping it once the limit is
  // passed.
  const auto over = run_process(SH, {"-c", "exec cat /dev/zero"}, options);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().code, std::errc::file_too_large);
}

TEST(Process, DeadlineKillsTheGroup) {
  qv::test::TempDir dir;
  platform::ProcessOptions options;
  options.working_dir = dir.path();
  options.deadline = 300ms;
  // $$ is the shell's process id, and the test reads it back as a group id, which relies on the
  // child leading a group of its own. Both sleeps outlast the 300 ms deadline, and the background
  // one is reached only by ending the group.
  const auto r = run_process(SH, {"-c", "echo $$ > pgid; sleep 30 & sleep 30"}, options);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().code, std::errc::timed_out);
  EXPECT_TRUE(group_gone_within(read_number(dir / "pgid"), 100ms));
}

TEST(Process, ChildDiesWithItsParent) {
  qv::test::TempDir dir;
  // A middle process starts the child and is then killed the hard way: no cleanup of ours runs.
  const pid_t middle = fork();
  ASSERT_GE(middle, 0);
  if (middle == 0) {
    platform::ProcessOptions options;
    options.working_dir = dir.path();
    (void)run_process(SH, {"-c", "echo $$ > pid.tmp; mv pid.tmp pid; exec sleep 30"}, options);
    _exit(0);
  }
  // Waits at most 400 times 5 ms, about 2 s. The child writes pid.tmp and renames it, so "pid"
  // never appears half written, and exec keeps the recorded id for the sleep.
  for (int i = 0; i < 400 && !fs::exists(dir / "pid"); ++i) std::this_thread::sleep_for(5ms);
  const long child = read_number(dir / "pid");
  // A 0 means that no number was read; the group check below would then watch the wrong processes.
  ASSERT_GT(child, 1);
  kill(middle, SIGKILL);
  // Reaps the middle process. The sleep is no child of this test and cannot be waited for, so its
  // end is watched through /proc.
  waitpid(middle, nullptr, 0);
  EXPECT_TRUE(group_gone_within(child, 1s)) << "child " << child << " outlived its parent";
}

TEST(Process, ArgumentsEnvironmentFolderAndNullInput) {
  qv::test::TempDir dir;
  // Each of these would change if the arguments were joined and parsed again: spaces split,
  // brackets match files, quotes vanish and the empty string disappears.
  const std::vector<std::string> odd = {"-leading dash", "50%.png", "with space", "[0]", "quote\"s", ""};
  // The "sh" after the script becomes $0, so "$@" starts exactly at the first odd argument.
  std::vector<std::string> args = {"-c", "printf '%s\\n' \"$@\" > args; pwd > where; printf '%s' \"$QV_PROBE\" > env; cat > stdin",
                                   "sh"};
  args.insert(args.end(), odd.begin(), odd.end());
  platform::ProcessOptions options;
  options.working_dir = dir.path();
  options.env = {{"QV_PROBE", "a=b c"}};
  const auto r = run_process(SH, args, options);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->exit_code, 0u);
  std::string expected;
  // printf repeats its format for each argument, so each one ends in a newline and the empty one
  // is a bare newline.
  for (const auto& a : odd) expected += a + "\n";
  EXPECT_EQ(qv::test::read_text(dir / "args"), expected);
  // The newline that pwd prints is cut off, and canonical resolves links in the temporary path
  // before the two are compared.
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
  // "ready" is touched after the group id is written and both sleeps are started, so cancelling
  // cannot come too early. The final wait keeps the shell alive until then.
  const auto r = run_process(SH, {"-c", "echo $$ > pgid; sleep 30 & sleep 30 & touch ready; wait"}, options,
                             [&] { return stop.load(); });
  // Joined before the first ASSERT, since returning with a joinable thread would terminate the
  // whole test program.
  trigger.join();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().code, std::errc::operation_canceled);
  // Far below the 30 s of the sleeps, so the call cannot have waited for them to finish.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
  const long pgid = read_number(dir / "pgid");
  ASSERT_GT(pgid, 1);
  EXPECT_TRUE(group_gone_within(pgid, 100ms)) << live_members(pgid) << " left in group " << pgid;
}

TEST(Process, HelpersLeftBehindAreEndedWithTheChild) {
  qv::test::TempDir dir;
  platform::ProcessOptions options;
  options.working_dir = dir.path();
  // The shell exits at once and leaves a sleep running; the call still succeeds, but the leftover
  // has to be gone.
  const auto r = run_process(SH, {"-c", "echo $$ > pgid; sleep 30 & exit 0"}, options);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->exit_code, 0u);
  EXPECT_TRUE(group_gone_within(read_number(dir / "pgid"), 100ms));
}

TEST(Process, ProgramLookupOnPath) {
  const auto sh = platform::find_program_on_path("sh");
  ASSERT_TRUE(sh.has_value());
  EXPECT_TRUE(platform::is_executable_file(*sh));
  EXPECT_FALSE(platform::find_program_on_path("qv-no-such-program-here").has_value());
  // A name with a slash is a path, not a program name, and is not looked up.
  EXPECT_FALSE(platform::find_program_on_path("bin/sh").has_value());
  // Directories usually carry execute bits too, so a permission test alone would accept this one.
  EXPECT_FALSE(platform::is_executable_file("/tmp"));
}

}  // namespace
