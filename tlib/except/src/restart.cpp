/*
 * Starts a fresh instance of the program after a crash and lets that instance wait until the
 * crashed one is gone. The two halves run in different processes and talk through the environment:
 * the crashing side puts its process id into RESTART_WAIT_VAR, and the new side reads and removes
 * it. The crashing side works in static buffers and with raw system calls, because the heap and
 * its locks may be unusable after a fault.
 */
#include "tlib/except/restart.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "crash_state.hpp"
#include "safe_text.hpp"

extern char** environ;

namespace tlib::except {

namespace detail {

namespace {

constexpr std::size_t kPathUnits = 1024;
constexpr std::size_t kCommandLineBytes = 32768;
constexpr std::size_t kMaxArgs = 4096;
constexpr std::size_t kMaxEnv = 8192;

char g_exe[kPathUnits];
char g_cmdline[kCommandLineBytes];
char* g_argv[kMaxArgs + 1];
// Three slots beyond kMaxEnv: the software setting, the wait variable and the closing null.
char* g_envp[kMaxEnv + 3];
char g_software[] = "TARVOUI_SOFTWARE=1";
char g_wait_storage[40];

// The value of NAME in the environment, without getenv.
const char* find_env(const char* name) {
  const std::size_t n = safe_strlen(name);
  for (char** e = environ; e && *e; ++e) {
    if (std::strncmp(*e, name, n) == 0 && (*e)[n] == '=') return *e + n + 1;
  }
  return nullptr;
}

bool named(const char* entry, const char* name) {
  const std::size_t n = safe_strlen(name);
  return std::strncmp(entry, name, n) == 0 && entry[n] == '=';
}

}  // namespace

// Also used by the crash box: a new process from an argument vector, with no signal blocked
// and only the standard streams inherited.
pid_t spawn_signal_safe(const char* path, char* const* argv, char* const* envp) {
  // The raw system call bypasses the C library's fork wrapper, whose atfork handlers and locks
  // could hang in a crashed process.
  const long pid = syscall(SYS_fork);
  if (pid == 0) {
    sigset_t none;
    sigemptyset(&none);
    // A signal mask survives execve, so the signal being handled would otherwise stay blocked in
    // the new program.
    sigprocmask(SIG_SETMASK, &none, nullptr);
#ifdef SYS_close_range
    syscall(SYS_close_range, 3u, ~0u, 0u);
#endif
    execve(path, argv, envp);
    // Reached only when execve fails. The child has to end here, without exit handlers, or it
    // would go on running the crash code as a second copy.
    syscall(SYS_exit_group, 127);
  }
  return pid > 0 ? static_cast<pid_t>(pid) : -1;
}

// Restarting is opt-in: "1" allows it for every crash, "gpu" only when driver_fault is set, and
// other values refuse it. True means that the child process was created, not that its execve
// succeeded.
bool restart_after_crash(bool driver_fault) {
  const char* allow = find_env(RESTART_ON_CRASH_VAR);
  if (!allow) return false;
  const bool any = std::strcmp(allow, "1") == 0;
  const bool gpu = std::strcmp(allow, "gpu") == 0;
  if (!any && !(gpu && driver_fault)) return false;

  // The new environment: ours without the three variables, then the two the new instance reads.
  std::size_t n = 0;
  for (char** e = environ; e && *e && n < kMaxEnv; ++e) {
    // Leaving out RESTART_ON_CRASH_VAR also ends the chain: the new instance does not find it, so
    // a crash there starts no further one.
    if (named(*e, RESTART_ON_CRASH_VAR) || named(*e, SOFTWARE_RENDERER_VAR) || named(*e, RESTART_WAIT_VAR)) continue;
    g_envp[n++] = *e;
  }
  g_envp[n++] = g_software;
  SafeText wait(g_wait_storage, sizeof g_wait_storage - 1);
  wait.append(RESTART_WAIT_VAR);
  wait.append('=');
  wait.append_dec(static_cast<std::uint64_t>(getpid()));
  g_wait_storage[wait.length()] = '\0';
  g_envp[n++] = g_wait_storage;
  g_envp[n] = nullptr;

  const ssize_t len = readlink("/proc/self/exe", g_exe, kPathUnits);
  // readlink adds no terminator and cuts silently, so a result that fills the buffer may be
  // incomplete and is refused.
  if (len <= 0 || static_cast<std::size_t>(len) >= kPathUnits) return false;
  g_exe[len] = '\0';

  std::size_t used = 0;
  const int fd = open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    while (used < kCommandLineBytes - 1) {
      const ssize_t r = read(fd, g_cmdline + used, kCommandLineBytes - 1 - used);
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) break;
      used += static_cast<std::size_t>(r);
    }
    close(fd);
  }
  g_cmdline[used] = '\0';  // a longer command line is cut
  std::size_t argc = 0;
  // The arguments lie back to back, each closed by a NUL, and g_argv points into that buffer. For
  // "app", NUL, "-x", NUL, used is 7 and the arguments start at offsets 0 and 4. Empty arguments
  // are kept.
  for (std::size_t i = 0; i < used && argc < kMaxArgs;) {
    g_argv[argc++] = g_cmdline + i;
    while (i < used && g_cmdline[i] != '\0') ++i;
    ++i;
  }
  if (argc == 0) g_argv[argc++] = g_exe;
  g_argv[argc] = nullptr;
  return spawn_signal_safe(g_exe, g_argv, g_envp) > 0;
}

}  // namespace detail

RestartWait wait_for_restart_predecessor(std::chrono::milliseconds timeout) {
  RestartWait result;
  const char* value = std::getenv(RESTART_WAIT_VAR);
  if (!value) return result;
  const std::string text = value;
  if (text.empty() || text.size() > 11) return result;
  // Removed before the digits are checked, so that processes started later do not inherit it even
  // if the value is malformed.
  unsetenv(RESTART_WAIT_VAR);
  result.variable_removed = true;
  std::uint64_t pid = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return result;
    pid = pid * 10 + static_cast<std::uint64_t>(c - '0');
    // Clamping keeps the 32-bit cast below from wrapping: 99999999999 is recorded as 4294967295
    // and then rejected as out of range.
    if (pid > 4294967295u) pid = 4294967295u;
  }
  result.waited_for = static_cast<std::uint32_t>(pid);
  // kill would take 0 as the caller's own process group, and larger values do not fit a pid_t.
  if (pid == 0 || pid > 0x7FFFFFFF) return result;
  const int fd = static_cast<int>(syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
  if (fd >= 0) {
    pollfd p{fd, POLLIN, 0};
    int rc;
    do {
      // A pidfd becomes readable when its process ends; a result of 0 means the timeout passed
      // first.
      rc = poll(&p, 1, static_cast<int>(timeout.count()));
    } while (rc < 0 && errno == EINTR);
    result.predecessor_gone = rc > 0;
    close(fd);
    return result;
  }
  if (errno == ESRCH) {
    result.predecessor_gone = true;
    return result;
  }
  // Kernels without pidfd: look every 10 ms.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    // Signal 0 delivers nothing and only probes. Failing with EPERM still means that the process
    // exists, hence the test for ESRCH.
    if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
      result.predecessor_gone = true;
      break;
    }
    usleep(10'000);
  }
  return result;
}

}  // namespace tlib::except
