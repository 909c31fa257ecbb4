#include "platform/process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace platform {
namespace fs = std::filesystem;

namespace {

// Enough to find the last line of a tool's complaint; older text is dropped.
constexpr std::size_t STDERR_KEEP = 4096;

std::vector<std::string> merged_environment(const std::vector<std::pair<std::string, std::string>>& overrides) {
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) {
    const std::string_view entry(*e);
    const std::string_view key = entry.substr(0, entry.find('='));
    bool replaced = false;
    for (const auto& [k, v] : overrides) replaced = replaced || k == key;
    if (!replaced) env.emplace_back(entry);
  }
  for (const auto& [k, v] : overrides) env.push_back(k + "=" + v);
  return env;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> p;
  p.reserve(texts.size() + 1);
  for (auto& t : texts) p.push_back(t.data());
  p.push_back(nullptr);
  return p;
}

std::uint32_t exit_code_of(const siginfo_t& info) {
  if (info.si_code == CLD_EXITED) return static_cast<std::uint32_t>(info.si_status);
  return 128u + static_cast<std::uint32_t>(info.si_status);
}

void reap(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(Fd&& o) noexcept : fd_(o.release()) {}
  Fd& operator=(Fd&& o) noexcept {
    if (this != &o) {
      reset();
      fd_ = o.release();
    }
    return *this;
  }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

struct Pipe {
  Fd read_end, write_end;
};

bool make_pipe(Pipe& p) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  p.read_end = Fd(fds[0]);
  p.write_end = Fd(fds[1]);
  return true;
}

// Everything the child needs, prepared before the fork: after it only async-signal-safe calls.
struct ChildPlan {
  const char* program;
  char** argv;
  char** envp;
  const char* working_dir;  // null: unchanged
  int stdout_fd;            // -1: the null device
  int stderr_fd;
  int error_fd;             // exec failure's errno goes here
  pid_t parent;
  std::uint64_t memory_limit;
};

[[noreturn]] void child_exec(const ChildPlan& plan) {
  setpgid(0, 0);
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The parent may have died between the fork and the prctl: then nobody would kill us.
  if (getppid() != plan.parent) _exit(127);
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  for (int s = 1; s < NSIG; ++s) sigaction(s, &dfl, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  const int null_in = open("/dev/null", O_RDONLY);
  const int null_out = open("/dev/null", O_WRONLY);
  if (null_in < 0 || null_out < 0) _exit(127);
  dup2(null_in, 0);
  dup2(plan.stdout_fd >= 0 ? plan.stdout_fd : null_out, 1);
  dup2(plan.stderr_fd, 2);
  if (plan.working_dir && chdir(plan.working_dir) != 0) {
    const int err = errno;
    (void)!write(plan.error_fd, &err, sizeof err);
    _exit(127);
  }
  if (plan.memory_limit) {
    const rlimit limit{plan.memory_limit, plan.memory_limit};
    setrlimit(RLIMIT_AS, &limit);
  }
  execve(plan.program, plan.argv, plan.envp);
  const int err = errno;
  (void)!write(plan.error_fd, &err, sizeof err);
  _exit(127);
}

// Appends what the pipe holds now; false at its end (or on an error other than "nothing yet").
bool drain(int fd, std::string* text, std::vector<std::uint8_t>* bytes) {
  char buf[1 << 14];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) {
      if (text) {
        text->append(buf, static_cast<std::size_t>(n));
        if (text->size() > 2 * STDERR_KEEP) text->erase(0, text->size() - STDERR_KEEP);
      } else {
        bytes->insert(bytes->end(), buf, buf + n);
      }
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  }
}

std::string last_line(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.remove_suffix(1);
  const std::size_t nl = text.find_last_of("\r\n");
  return std::string(nl == std::string_view::npos ? text : text.substr(nl + 1));
}

PlatformError process_error(const fs::path& program, std::errc code, std::string_view what) {
  return error_at(program, std::make_error_code(code), what);
}

}  // namespace

bool is_executable_file(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::optional<fs::path> find_program_on_path(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos) return std::nullopt;
  const char* path = std::getenv("PATH");
  if (!path) return std::nullopt;
  const std::string_view all(path);
  std::size_t start = 0;
  while (start <= all.size()) {
    std::size_t end = all.find(':', start);
    if (end == std::string_view::npos) end = all.size();
    const std::string_view dir = all.substr(start, end - start);
    // An empty or relative PATH entry would pick programs from the current folder: skip it.
    if (!dir.empty() && dir.front() == '/') {
      fs::path candidate = fs::path(std::string(dir)) / name;
      if (is_executable_file(candidate)) return candidate;
    }
    start = end + 1;
  }
  return std::nullopt;
}

Result<ProcessExit> run_process(const fs::path& program, const std::vector<std::string>& args,
                                const ProcessOptions& options, const std::function<bool()>& cancel) {
  std::vector<std::string> argv_text;
  argv_text.push_back(program.string());
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<std::string> env_text = merged_environment(options.env);
  std::vector<char*> argv = pointers(argv_text);
  std::vector<char*> envp = pointers(env_text);

  Pipe out, err, exec_error;
  if ((options.capture_stdout_max && !make_pipe(out)) || !make_pipe(err) || !make_pipe(exec_error))
    return std::unexpected(errno_at(program, "pipe"));

  const ChildPlan plan{program.c_str(), argv.data(), envp.data(),
                       options.working_dir.empty() ? nullptr : options.working_dir.c_str(),
                       out.write_end.get(), err.write_end.get(), exec_error.write_end.get(), getpid(),
                       options.memory_limit};
  const pid_t pid = fork();
  if (pid < 0) return std::unexpected(errno_at(program, "fork"));
  if (pid == 0) child_exec(plan);
  setpgid(pid, pid);  // either side may run first; both set it
  out.write_end.reset();
  err.write_end.reset();
  exec_error.write_end.reset();

  int exec_errno = 0;
  ssize_t got = 0;
  while ((got = ::read(exec_error.read_end.get(), &exec_errno, sizeof exec_errno)) < 0 && errno == EINTR) {
  }
  if (got == static_cast<ssize_t>(sizeof exec_errno)) {
    reap(pid);
    return std::unexpected(error_at(program, std::error_code(exec_errno, std::generic_category()), "start"));
  }

  for (Fd* fd : {&out.read_end, &err.read_end})
    if (fd->get() >= 0) fcntl(fd->get(), F_SETFL, O_NONBLOCK);
  ProcessExit result;
  std::string stderr_text;
  const auto started = std::chrono::steady_clock::now();
  const auto stop = [&](PlatformError e) -> Result<ProcessExit> {
    ::kill(-pid, SIGKILL);
    reap(pid);
    return std::unexpected(std::move(e));
  };
  for (;;) {
    pollfd fds[2];
    nfds_t count = 0;
    for (Fd* fd : {&out.read_end, &err.read_end})
      if (fd->get() >= 0) fds[count++] = pollfd{fd->get(), POLLIN, 0};
    auto wait = options.poll_interval;
    if (options.deadline.count() > 0) {
      const auto left = options.deadline - std::chrono::duration_cast<std::chrono::milliseconds>(
                                               std::chrono::steady_clock::now() - started);
      wait = std::clamp(left, std::chrono::milliseconds(0), wait);
    }
    if (count) {
      poll(fds, count, static_cast<int>(wait.count()));
    } else {
      ::poll(nullptr, 0, static_cast<int>(wait.count()));
    }
    if (out.read_end.get() >= 0 && !drain(out.read_end.get(), nullptr, &result.stdout_bytes)) out.read_end.reset();
    if (err.read_end.get() >= 0 && !drain(err.read_end.get(), &stderr_text, nullptr)) err.read_end.reset();
    if (options.capture_stdout_max && result.stdout_bytes.size() > options.capture_stdout_max)
      return stop(process_error(program, std::errc::file_too_large, "output over its limit"));

    siginfo_t info{};
    // WNOWAIT keeps the ended child unreaped, so its pid (the group id) cannot be reused while
    // the group is killed below.
    const int w = waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
    if (w < 0 && errno == EINTR) continue;
    if (w < 0) return stop(errno_at(program, "wait"));
    if (info.si_pid == pid) {
      ::kill(-pid, SIGKILL);  // helpers it left running in its group
      reap(pid);
      // Its writers are gone now: what is left in the pipes is all there is.
      if (out.read_end.get() >= 0) drain(out.read_end.get(), nullptr, &result.stdout_bytes);
      if (err.read_end.get() >= 0) drain(err.read_end.get(), &stderr_text, nullptr);
      if (options.capture_stdout_max && result.stdout_bytes.size() > options.capture_stdout_max)
        return std::unexpected(process_error(program, std::errc::file_too_large, "output over its limit"));
      result.exit_code = exit_code_of(info);
      result.last_stderr_line = last_line(stderr_text);
      return result;
    }
    if (cancel && cancel()) return stop(process_error(program, std::errc::operation_canceled, "cancelled"));
    if (options.deadline.count() > 0 && std::chrono::steady_clock::now() - started >= options.deadline)
      return stop(process_error(program, std::errc::timed_out, "no result in time"));
  }
}

}  // namespace platform
