// "/uninst" asks the other windows to close before their extension goes.
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <string>
#include <vector>

#include "app/shell_extension.hpp"
#include "platform/instance/instance.hpp"

namespace app {

namespace {

namespace instance = platform::instance;
using Clock = std::chrono::steady_clock;

long pid_of(const std::filesystem::path& socket) {
  const std::string name = socket.filename().string();
  const std::string prefix = std::string(instance::ROLE_MAIN) + "-";
  if (!name.starts_with(prefix) || !name.ends_with(".sock")) return 0;
  long pid = 0;
  const char* first = name.data() + prefix.size();
  const char* last = name.data() + name.size() - 5;
  const auto [end, ec] = std::from_chars(first, last, pid);
  return ec == std::errc() && end == last ? pid : 0;
}

std::chrono::milliseconds left_until(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? left : std::chrono::milliseconds(0);
}

// A pidfd turns readable when the process ends; a process already gone gives none.
void wait_for_exit(long pid, Clock::time_point deadline) {
  const int fd = static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
  if (fd < 0) return;
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    const int n = ::poll(&p, 1, static_cast<int>(left_until(deadline).count()));
    if (n >= 0 || errno != EINTR) break;
  }
  ::close(fd);
}

}  // namespace

void close_other_instances() {
  constexpr std::chrono::seconds SHARED_DEADLINE{10};
  const auto deadline = Clock::now() + SHARED_DEADLINE;
  const long own = static_cast<long>(::getpid());
  std::vector<long> asked;
  for (const auto& socket : instance::live_sockets(instance::ROLE_MAIN)) {
    const long pid = pid_of(socket);
    if (pid == 0 || pid == own) continue;
    const auto timeout = std::min(left_until(deadline), instance::DEFAULT_SEND_TIMEOUT);
    // One that cannot be told is still waited for: it may be closing already.
    (void)instance::send_to_socket(socket, instance::MSG_SHUT_DOWN, timeout);
    asked.push_back(pid);
  }
  for (const long pid : asked) wait_for_exit(pid, deadline);
}

int run_uninstall_road() {
  close_other_instances();
  return run_shell_road(false);
}

}  // namespace app
