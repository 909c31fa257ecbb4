// "/uninst" asks running windows to close over their instance sockets and waits for them with
// one deadline of 10 seconds.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>

#include "child_program.hpp"
#include "platform/instance/instance.hpp"
#include "qv/test_support.hpp"

namespace {

namespace fs = std::filesystem;
namespace instance = platform::instance;
using Clock = std::chrono::steady_clock;

class UninstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(tmp_ / "run");
    fs::permissions(tmp_ / "run", fs::perms::owner_all);
    for (const char* dir : {"config", "data", "registry"}) fs::create_directories(tmp_ / dir);
    setenv("XDG_RUNTIME_DIR", (tmp_ / "run").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (tmp_ / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (tmp_ / "data").c_str(), 1);
    setenv("QUORVANTIX_REGISTRY_DIR", (tmp_ / "registry").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  void TearDown() override {
    if (deaf_ > 0) {
      kill(deaf_, SIGKILL);
      waitpid(deaf_, nullptr, 0);
    }
    if (told_at_[0] >= 0) close(told_at_[0]);
  }

  static bool wait_for_sockets(std::size_t count) {
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < deadline) {
      if (instance::live_sockets(instance::ROLE_MAIN).size() >= count) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  // A process with a main socket that reads nothing and never leaves. It tells the time the
  // first connection came in, when the road has started its wait, through `told_at_`.
  void start_deaf_instance() {
    ASSERT_EQ(pipe(told_at_), 0);
    deaf_ = fork();
    if (deaf_ == 0) {
      close(told_at_[0]);
      const auto path = instance::socket_path(instance::ROLE_MAIN, static_cast<long>(getpid()));
      const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      if (!path || fd < 0 || path->native().size() >= sizeof address.sun_path) _exit(1);
      std::memcpy(address.sun_path, path->c_str(), path->native().size());
      if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 4) != 0) _exit(1);
      [[maybe_unused]] const int connection = accept(fd, nullptr, nullptr);
      const std::int64_t now = Clock::now().time_since_epoch().count();
      if (write(told_at_[1], &now, sizeof now) != sizeof now) _exit(1);
      for (;;) pause();
    }
    close(told_at_[1]);
  }
  // When the road's message reached the deaf instance.
  std::optional<Clock::time_point> message_arrived() {
    constexpr int TELL_LIMIT_MS = 30000;
    pollfd told{told_at_[0], POLLIN, 0};
    std::int64_t at = 0;
    if (poll(&told, 1, TELL_LIMIT_MS) != 1 || read(told_at_[0], &at, sizeof at) != sizeof at) return std::nullopt;
    return Clock::time_point(Clock::duration(at));
  }

  // Seconds the road took.
  static double run_uninstall() {
    const auto start = Clock::now();
    const auto r = qv::test::run({QV_APP_BINARY, "/uninst"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return seconds_since(start);
  }
  static double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
  }

  qv::test::TempDir tmp_;
  pid_t deaf_ = -1;
  int told_at_[2] = {-1, -1};
};

TEST_F(UninstallTest, TwoRunningWindowsCloseAndTheRoadReturnsSoon) {
  app_test::ChildProgram first({}), second({});
  ASSERT_TRUE(wait_for_sockets(2));
  EXPECT_LT(run_uninstall(), 10.5);
  EXPECT_EQ(first.wait().exit_code, 0);
  EXPECT_EQ(second.wait().exit_code, 0);
  EXPECT_TRUE(instance::live_sockets(instance::ROLE_MAIN).empty());
}

TEST_F(UninstallTest, AnInstanceThatIgnoresTheMessageIsWaitedForTenSeconds) {
  start_deaf_instance();
  ASSERT_TRUE(wait_for_sockets(1));
  const double took = run_uninstall();
  EXPECT_GT(took, 9.5);
  // The upper bound counts from the message on, so that the program's own start under the
  // sanitizers on a loaded machine does not count as waiting.
  const auto arrived = message_arrived();
  ASSERT_TRUE(arrived) << "the road never reached the instance";
  EXPECT_LT(seconds_since(*arrived), 11.5);
}

}  // namespace
