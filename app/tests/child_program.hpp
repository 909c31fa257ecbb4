// Runs the real Quorvantix binary as a child process with pipes on its standard input and
// output, so that tests can feed the list, keep the pipe open or close it mid-run, and read the
// progress lines as they come.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "../../core/tests/unprivileged.hpp"
#include "qv/test_support.hpp"

extern char** environ;

namespace app_test {

namespace fs = std::filesystem;

using core_test::NOBODY;

// Whether the program (and the PDFium beside it) can be run without root, as as_nobody does.
inline bool nobody_can_run_program() {
  if (geteuid() != 0) return true;
  return core_test::run_unprivileged([] {
    const fs::path vendor = fs::path(QV_APP_BINARY).parent_path() / "vendor" / "libpdfium.so";
    return access(QV_APP_BINARY, X_OK) == 0 && access(vendor.c_str(), R_OK) == 0;
  });
}

struct ChildOptions {
  std::map<std::string, std::string> env;  // set on top of ours
  bool as_nobody = false;                  // drop root, so that folder permissions hold
};

struct ChildExit {
  int exit_code = -1;  // -1: ended by a signal
  int signal = 0;
};

class ChildProgram {
 public:
  ChildProgram(const std::vector<std::string>& args, const ChildOptions& options = {}) {
    // The program may end before it has read all we write: that must not end the test.
    signal(SIGPIPE, SIG_IGN);
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) std::abort();
    std::vector<std::string> env_text;
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      const std::string name = entry.substr(0, entry.find('='));
      if (!options.env.contains(name) && name != "TLIB_RESTART_ON_CRASH" && name != "TLIB_RESTART_WAIT")
        env_text.push_back(entry);
    }
    for (const auto& [k, v] : options.env) env_text.push_back(k + "=" + v);
    std::vector<char*> envp, argv;
    for (auto& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> full = {QV_APP_BINARY};
    full.insert(full.end(), args.begin(), args.end());
    for (auto& a : full) argv.push_back(a.data());
    argv.push_back(nullptr);
    err_ = std::make_unique<qv::test::TempDir>();
    const std::string err_path = (err_->path() / "stderr").string();
    if (options.as_nobody) fs::permissions(err_->path(), fs::perms::all, fs::perm_options::add);

    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
      if (err >= 0) dup2(err, 2);
      if (options.as_nobody && geteuid() == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(NOBODY) != 0 || setuid(NOBODY) != 0) _exit(126);
      }
      execve(argv[0], argv.data(), envp.data());
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    stdin_ = in[1];
    stdout_ = out[0];
  }

  ~ChildProgram() {
    close_stdin();
    if (stdout_ >= 0) close(stdout_);
    if (!reaped_ && pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  ChildProgram(const ChildProgram&) = delete;
  ChildProgram& operator=(const ChildProgram&) = delete;

  void write_input(std::string_view text) {
    while (!text.empty() && stdin_ >= 0) {
      const ssize_t n = ::write(stdin_, text.data(), text.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      text.remove_prefix(static_cast<std::size_t>(n));
    }
  }
  void close_stdin() {
    if (stdin_ >= 0) close(stdin_);
    stdin_ = -1;
  }
  void close_stdout() {
    if (stdout_ >= 0) close(stdout_);
    stdout_ = -1;
  }

  // The next output line (without LF); none at the end of output or after the timeout.
  std::optional<std::string> read_line(std::chrono::milliseconds timeout = std::chrono::seconds(120)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      const auto lf = pending_.find('\n');
      if (lf != std::string::npos) {
        std::string line = pending_.substr(0, lf);
        pending_.erase(0, lf + 1);
        lines_.push_back(line);
        return line;
      }
      if (stdout_ < 0) return std::nullopt;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return std::nullopt;
      pollfd p{stdout_, POLLIN, 0};
      const int rc = poll(&p, 1, static_cast<int>(left.count()));
      if (rc < 0 && errno == EINTR) continue;
      if (rc <= 0) return std::nullopt;
      char buf[4096];
      const ssize_t n = ::read(stdout_, buf, sizeof buf);
      if (n <= 0) {
        close_stdout();
        if (!pending_.empty()) {
          lines_.push_back(pending_ + "<no LF>");
          pending_.clear();
        }
        return std::nullopt;
      }
      pending_.append(buf, static_cast<std::size_t>(n));
    }
  }

  // Reads up to the "DONE" line (or the end of output).
  std::vector<std::string> read_until_done(std::chrono::milliseconds timeout = std::chrono::seconds(300)) {
    while (auto line = read_line(timeout))
      if (line->starts_with("DONE")) break;
    return lines_;
  }

  // Closing the input first is what a caller does when it is done; a run that must not be
  // cancelled keeps it open until the program ends by itself.
  ChildExit wait(bool close_input = true) {
    if (close_input) close_stdin();
    while (read_line()) {
    }
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    reaped_ = true;
    ChildExit r;
    if (WIFEXITED(status)) r.exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
    return r;
  }

  const std::vector<std::string>& lines() const { return lines_; }
  std::string stderr_text() const { return qv::test::read_text(err_->path() / "stderr"); }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int stdin_ = -1, stdout_ = -1;
  bool reaped_ = false;
  std::string pending_;
  std::vector<std::string> lines_;
  std::unique_ptr<qv::test::TempDir> err_;
};

// A private settings home and temporary folder for one run of the program.
class ConvSandbox {
 public:
  ConvSandbox() {
    fs::create_directories(config_dir());
    fs::create_directories(tmp_dir());
    fs::create_directories(src_dir());
  }
  fs::path root() const { return dir_.path(); }
  fs::path config_dir() const { return dir_ / "config"; }
  fs::path tmp_dir() const { return dir_ / "tmp"; }
  fs::path src_dir() const { return dir_ / "src"; }
  fs::path settings_file() const { return config_dir() / "Quorvantix" / "Quorvantix.toml"; }

  void write_settings(std::string_view text) const {
    fs::create_directories(settings_file().parent_path());
    qv::test::write_bytes(settings_file(), text);
  }
  ChildOptions options() const {
    ChildOptions o;
    o.env["XDG_CONFIG_HOME"] = config_dir().string();
    o.env["TMPDIR"] = tmp_dir().string();
    return o;
  }
  // Work folders and temporary copies the program left behind anywhere in the sandbox.
  std::vector<fs::path> leftovers() const {
    std::vector<fs::path> found;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(tmp_dir(), ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      if (it.depth() >= 1) found.push_back(it->path());  // inside Quorvantix-<uid>
    }
    for (auto it = fs::recursive_directory_iterator(src_dir(), ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      if (it->path().filename().string().starts_with("~Quorvantix-")) found.push_back(it->path());
    }
    return found;
  }

 private:
  qv::test::TempDir dir_;
};

struct ConvRun {
  std::vector<std::string> lines;
  ChildExit exit;
  std::string err;
};

// The tray program's way: paths, the empty line, the pipe kept open until "DONE".
inline ConvRun run_conv(const std::vector<std::string>& args, const std::string& input, const ChildOptions& options) {
  ChildProgram child(args, options);
  child.write_input(input);
  ConvRun r;
  r.lines = child.read_until_done();
  r.exit = child.wait();
  r.lines = child.lines();
  r.err = child.stderr_text();
  return r;
}

inline std::string path_lines(const std::vector<fs::path>& paths) {
  std::string text;
  for (const auto& p : paths) text += p.string() + "\n";
  return text;
}

}  // namespace app_test
