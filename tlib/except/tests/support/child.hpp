// Test helpers: the crash child run with an environment of our choosing, and the loopback
// capture server.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "qv/test_support.hpp"

// POSIX leaves the declaration of this variable to the program, so it must stand at global scope,
// outside the namespace.
extern char** environ;

namespace crash_test {

namespace fs = std::filesystem;

// The sanitizer runtime leaves the fatal signals to our handler in the children.
inline constexpr const char* kChildAsanOptions =
    "handle_segv=0:handle_abort=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:"
    "allow_user_segv_handler=1:detect_leaks=0";

// The defaults describe a child that never ran. exit_code also stays -1 when a signal ended the
// child, so check signaled first; after a timeout the signal is normally the SIGKILL sent by
// run_child.
struct ChildResult {
  pid_t pid = -1;
  bool signaled = false;
  int signal = 0;
  int exit_code = -1;
  bool timed_out = false;
  double seconds = 0;
  std::string err;
};

// Environment of this process with `changes` applied (an empty value removes the variable).
inline std::vector<std::string> make_env(const std::map<std::string, std::string>& changes) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    // Changed names are left out here and added below, so that the child does not see an old and a
    // new value under one name. ASAN_OPTIONS is replaced in the same way.
    if (changes.count(name) || name == "ASAN_OPTIONS") continue;
    env.push_back(entry);
  }
  env.push_back(std::string("ASAN_OPTIONS=") + kChildAsanOptions);
  for (const auto& [k, v] : changes) {
    if (!v.empty()) env.push_back(k + "=" + v);
  }
  return env;
}

// Runs a program to its end and reports how it ended. argv[0] must be a path, since posix_spawn
// does not search PATH. Input and standard output are /dev/null; standard error comes back in err.
inline ChildResult run_child(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                             std::chrono::seconds limit = std::chrono::seconds(60)) {
  ChildResult r;
  qv::test::TempDir io;
  const fs::path err_path = io / "err";
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  // A file rather than a pipe: nobody reads while the child runs, and a full pipe would block it.
  posix_spawn_file_actions_addopen(&fa, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<std::string> env_strings = make_env(env);
  std::vector<char*> args, envp;
  // args and envp only point into argv and env_strings, so those strings must stay unchanged until
  // the spawn call is done.
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (auto& e : env_strings) envp.push_back(e.data());
  envp.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  if (posix_spawn(&r.pid, args[0], &fa, nullptr, args.data(), envp.data()) != 0) {
    posix_spawn_file_actions_destroy(&fa);
    return r;
  }
  posix_spawn_file_actions_destroy(&fa);
  int status = 0;
  while (true) {
    // WNOHANG keeps this loop in control, so that the limit can be enforced on a child that hangs.
    // The price is up to about 10 ms added to the measured time.
    const pid_t done = waitpid(r.pid, &status, WNOHANG);
    if (done == r.pid) break;
    if (std::chrono::steady_clock::now() - start > limit) {
      kill(r.pid, SIGKILL);
      // Reaps the killed child and fills status, which the macros below read.
      waitpid(r.pid, &status, 0);
      r.timed_out = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  r.signaled = WIFSIGNALED(status);
  r.signal = r.signaled ? WTERMSIG(status) : 0;
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.err = qv::test::read_text(err_path);
  return r;
}

// Waits until `path` exists (and holds something), at most `limit`.
inline bool wait_for_file(const fs::path& path, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    // The error_code forms keep a file that is not there yet from throwing.
    std::error_code ec;
    if (fs::exists(path, ec) && fs::file_size(path, ec) > 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// The capture server as a child process; stopped when the object goes.
class CaptureServer {
 public:
  // Starts the server and blocks until it prints its "PORT n" line. Failure does not throw: port()
  // then stays 0, which a test can assert on.
  explicit CaptureServer(std::vector<std::string> options = {}) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, pipe_fds[1], 1);
    posix_spawn_file_actions_addclose(&fa, pipe_fds[0]);
    std::vector<std::string> argv{"python3", QV_CAPTURE_SERVER, dir_.path().string()};
    argv.insert(argv.end(), options.begin(), options.end());
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    const int rc = posix_spawnp(&pid_, "python3", &fa, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    // With our copy of the write end closed, a server that dies early gives end of file below
    // instead of a full wait.
    close(pipe_fds[1]);
    if (rc != 0) {
      // Keeps the destructor from signalling a process that was never started.
      pid_ = -1;
      close(pipe_fds[0]);
      return;
    }
    std::string line;
    char c;
    // The 10 s limit applies to each byte, not to the whole line. The loop ends at the newline, at
    // end of file, on an error or on a timeout.
    pollfd p{pipe_fds[0], POLLIN, 0};
    while (poll(&p, 1, 10000) > 0 && read(pipe_fds[0], &c, 1) == 1 && c != '\n') line.push_back(c);
    close(pipe_fds[0]);
    std::sscanf(line.c_str(), "PORT %d", &port_);
  }
  ~CaptureServer() {
    if (pid_ > 0) {
      // Members are destroyed after this body, so the server has ended before dir_, which it
      // writes to, goes away.
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  int port() const { return port_; }
  std::string url(const std::string& path = "/except.php") const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  // Bodies and heads of the requests received so far, in order.
  std::vector<std::string> bodies() const { return read_all(".body"); }
  std::vector<std::string> heads() const { return read_all(".head"); }
  bool wait_for_requests(std::size_t n, std::chrono::milliseconds limit) const {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      if (bodies().size() >= n) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // One last look, for a request that came in during the final sleep.
    return bodies().size() >= n;
  }

 private:
  std::vector<std::string> read_all(const char* ext) const {
    std::vector<std::string> out;
    // Requests are numbered from 1 without gaps; the first missing number ends the list.
    for (int n = 1;; ++n) {
      const fs::path p = dir_ / ("req-" + std::to_string(n) + ext);
      if (!fs::exists(p)) break;
      out.push_back(qv::test::read_text(p));
    }
    return out;
  }
  qv::test::TempDir dir_;
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace crash_test
