// Restart after a crash: the crashed child starts a new instance of itself, which waits for it.
#include <gtest/gtest.h>

#include <csignal>

#include "support/child.hpp"
#include "support/report_parts.hpp"
#include "tlib/except/restart.hpp"

using namespace crash_test;
using namespace tlib::except;

namespace {

// What one crash left behind, as plain values, so that it outlives the temporary directory it was
// read from.
struct RestartRun {
  ChildResult result;
  std::string marker;  // what the new instance wrote; empty when none started
  std::size_t boxes = 0;
};

// Runs the crash child in the given mode and gathers the traces of both instances. A null
// restart_value leaves TLIB_RESTART_ON_CRASH as this process has it. The empty values in the map
// remove their variables from the child's environment, so the first instance does not take itself
// for a restarted one.
RestartRun crash_with(const char* mode, const char* restart_value) {
  qv::test::TempDir tmp;
  const fs::path marker = tmp / "marker";
  std::map<std::string, std::string> env{{"TMPDIR", tmp.path().string()},
                                         {"QV_RESTART_MARKER", marker.string()},
                                         {"QV_CRASH_BOX", QV_CRASH_BOX_HELPER},
                                         {"QV_CRASHBOX_OUT", (tmp / "box.txt").string()},
                                         {"QV_FAKE_DRIVER", QV_FAKE_GPU_DRIVER},
                                         {"TLIB_RESTART_WAIT", ""},
                                         {"TARVOUI_SOFTWARE", ""}};
  if (restart_value) env["TLIB_RESTART_ON_CRASH"] = restart_value;
  RestartRun run;
  // This returns when the crashed process has been reaped. The new instance is not a child of the
  // test, so the marker file is the sign of it that can be waited for.
  run.result = run_child({QV_CRASH_CHILD, mode}, env);
  // A new instance writes its marker at once; give one that should not exist a moment too.
  if (wait_for_file(marker, std::chrono::milliseconds(restart_value ? 10000 : 500))) {
    // The wait ends as soon as the file holds anything; the pause lets the writer finish the
    // remaining lines.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    run.marker = qv::test::read_text(marker);
  }
  run.boxes = box_reports(qv::test::read_text(tmp / "box.txt")).size();
  return run;
}

}  // namespace

// Follows the whole hand-over: the new instance must name the crashed pid as the one it waited
// for, find it gone, and see neither restart variable. args=2 is the program plus its mode,
// "segv-write".
TEST(ExceptRestart, AnyCrashWithOne) {
  const RestartRun run = crash_with("segv-write", "1");
  EXPECT_TRUE(run.result.signaled);
  EXPECT_EQ(run.result.signal, SIGSEGV);
  ASSERT_FALSE(run.marker.empty()) << run.result.err;
  EXPECT_NE(run.marker.find("waited=" + std::to_string(run.result.pid) + "\n"), std::string::npos) << run.marker;
  EXPECT_NE(run.marker.find("gone=1\n"), std::string::npos) << run.marker;
  EXPECT_NE(run.marker.find("software=1\n"), std::string::npos);
  EXPECT_NE(run.marker.find("restart_var=unset\n"), std::string::npos);
  EXPECT_NE(run.marker.find("wait_var=unset\n"), std::string::npos);  // removed once read
  EXPECT_NE(run.marker.find("args=2\n"), std::string::npos);          // the same command line
  EXPECT_EQ(run.boxes, 0u);  // a restarted crash shows no box
}

// The fault here lies in the program itself, so even the exact value "gpu" must not restart it. A
// crash that is not restarted goes the normal way and shows one box.
TEST(ExceptRestart, ValuesThatAllowNothing) {
  for (const char* value : {"gpu", "GPU", "gp", "gpux", "2"}) {
    const RestartRun run = crash_with("segv-write", value);
    EXPECT_TRUE(run.result.signaled) << value;
    EXPECT_TRUE(run.marker.empty()) << value;
    EXPECT_EQ(run.boxes, 1u) << value;
  }
}

// Counterpart of the case above: the same "gpu" value does restart when the faulting code is in
// the fake driver library.
TEST(ExceptRestart, DriverFaultWithGpuRestartsWithoutAReport) {
  const RestartRun run = crash_with("driver", "gpu");
  EXPECT_TRUE(run.result.signaled) << run.result.err;
  EXPECT_FALSE(run.marker.empty());
  EXPECT_EQ(run.boxes, 0u);
}

TEST(ExceptRestart, DriverFaultWithoutTheVariableIsReported) {
  const RestartRun run = crash_with("driver", nullptr);
  EXPECT_TRUE(run.result.signaled);
  EXPECT_TRUE(run.marker.empty());
  EXPECT_EQ(run.boxes, 1u);
}

namespace {

// Starts a process for the wait tests to watch; returns -1 if it cannot be started. The caller
// owns the pid and has to reap it with waitpid.
pid_t spawn_sleep(const char* seconds) {
  pid_t pid;
  const char* argv[] = {"sleep", seconds, nullptr};
  if (posix_spawnp(&pid, "sleep", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return -1;
  return pid;
}

}  // namespace

// The sleeper is reaped only after the wait has returned, so its exit alone must be enough for
// predecessor_gone. The lower bound of 0.2 s shows that the call really blocked for the 0.3 s
// sleep, with some slack for start-up.
TEST(ExceptRestartWait, WaitsForThePredecessor) {
  const pid_t pid = spawn_sleep("0.3");
  ASSERT_GT(pid, 0);
  setenv(RESTART_WAIT_VAR, std::to_string(pid).c_str(), 1);
  const auto start = std::chrono::steady_clock::now();
  const RestartWait w = wait_for_restart_predecessor();
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  waitpid(pid, nullptr, 0);
  EXPECT_TRUE(w.variable_removed);
  EXPECT_EQ(getenv(RESTART_WAIT_VAR), nullptr);
  ASSERT_TRUE(w.waited_for.has_value());
  EXPECT_EQ(*w.waited_for, static_cast<std::uint32_t>(pid));
  EXPECT_TRUE(w.predecessor_gone);
  EXPECT_GE(took, 0.2);
  EXPECT_LT(took, 3.0);
}

TEST(ExceptRestartWait, GivesUpAfterTheTimeout) {
  const pid_t pid = spawn_sleep("30");
  ASSERT_GT(pid, 0);
  setenv(RESTART_WAIT_VAR, std::to_string(pid).c_str(), 1);
  const auto start = std::chrono::steady_clock::now();
  const RestartWait w = wait_for_restart_predecessor(std::chrono::milliseconds(300));
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Without the kill, the waitpid below would block for the rest of the 30 seconds.
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  EXPECT_FALSE(w.predecessor_gone);
  EXPECT_GE(took, 0.25);
  EXPECT_LT(took, 2.0);
}

// The variable is consumed when it holds 1 to 11 characters, even if they are no number: "12a4" is
// removed but gives no pid to wait for. Empty or longer values stay in place. 99999999999 has 11
// digits and is above the 32-bit maximum, so it becomes 4294967295.
TEST(ExceptRestartWait, ValueForms) {
  setenv(RESTART_WAIT_VAR, "12a4", 1);
  RestartWait w = wait_for_restart_predecessor();
  EXPECT_TRUE(w.variable_removed);
  EXPECT_FALSE(w.waited_for.has_value());
  EXPECT_EQ(getenv(RESTART_WAIT_VAR), nullptr);

  setenv(RESTART_WAIT_VAR, "123456789012", 1);  // 12 characters: left alone
  w = wait_for_restart_predecessor();
  EXPECT_FALSE(w.variable_removed);
  EXPECT_STREQ(getenv(RESTART_WAIT_VAR), "123456789012");

  setenv(RESTART_WAIT_VAR, "", 1);
  w = wait_for_restart_predecessor();
  EXPECT_FALSE(w.variable_removed);
  EXPECT_STREQ(getenv(RESTART_WAIT_VAR), "");

  setenv(RESTART_WAIT_VAR, "99999999999", 1);  // saturates; no such process
  w = wait_for_restart_predecessor();
  EXPECT_TRUE(w.variable_removed);
  ASSERT_TRUE(w.waited_for.has_value());
  EXPECT_EQ(*w.waited_for, 4294967295u);
  unsetenv(RESTART_WAIT_VAR);
}
