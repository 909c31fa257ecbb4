// The tray program as a user meets it: a folder holding QuorvantixService and, when asked, a
// fake main program "Quorvantix" beside it, and private config, runtime, registry and
// temporary folders for every test.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "qv/test_support.hpp"

extern char** environ;

namespace service_test {

namespace fs = std::filesystem;

// Hard link when the build folder is on the same file system, else a copy: /proc/self/exe of
// the program must lie in the test's folder so that it finds its neighbours there.
inline void place_program(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::create_hard_link(from, to, ec);
  if (ec) fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

class ProgramDir {
 public:
  explicit ProgramDir(bool with_main = true, const std::string& folder = "program dir") {
    dir_ = root_ / folder;
    fs::create_directories(dir_);
    place_program(QV_SERVICE_BINARY, service());
    if (with_main) place_program(QV_FAKE_MAIN_BINARY, dir_ / "Quorvantix");
    for (const char* sub : {"config", "runtime", "registry", "tmp"}) fs::create_directories(root_ / sub);
    fs::permissions(root_ / "runtime", fs::perms::owner_all);
    setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root_ / "runtime").c_str(), 1);
    setenv("QUORVANTIX_REGISTRY_DIR", (root_ / "registry").c_str(), 1);
    setenv("TMPDIR", (root_ / "tmp").c_str(), 1);
    setenv("QV_FAKE_MAIN_LOG", main_log().c_str(), 1);
  }
  ~ProgramDir() {
    for (const pid_t pid : started_) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }

  fs::path service() const { return dir_ / "QuorvantixService"; }
  const fs::path& dir() const { return dir_; }
  fs::path root() const { return root_.path(); }
  fs::path main_log() const { return root_ / "main.log"; }
  fs::path config_file() const { return root_ / "config" / "Quorvantix" / "Quorvantix.toml"; }
  fs::path instance_dir() const { return root_ / "runtime" / "quorvantix"; }

  void write_settings(const std::string& text) const {
    fs::create_directories(config_file().parent_path());
    qv::test::write_bytes(config_file(), text);
  }

  qv::test::RunResult run(const std::vector<std::string>& args) const {
    std::vector<std::string> argv{service().string()};
    argv.insert(argv.end(), args.begin(), args.end());
    return qv::test::run(argv);
  }

  // Starts the program without waiting for it; it is killed when the folder goes.
  pid_t start(const std::vector<std::string>& args) {
    std::vector<std::string> argv{service().string()};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargs;
    for (auto& a : argv) cargs.push_back(a.data());
    cargs.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, cargs[0], nullptr, nullptr, cargs.data(), environ) != 0) return -1;
    started_.push_back(pid);
    return pid;
  }

  // The program listens once its tray runs; the socket file tells.
  bool wait_for_socket(pid_t pid, std::chrono::milliseconds limit = std::chrono::seconds(10)) const {
    const fs::path sock = instance_dir() / ("service-" + std::to_string(pid) + ".sock");
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      if (fs::exists(sock)) return true;
      if (waitpid(pid, nullptr, WNOHANG) == pid) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  std::vector<std::string> main_starts() const {
    std::vector<std::string> lines;
    std::string text = qv::test::read_text(main_log());
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
      lines.push_back(text.substr(start, end - start));
    return lines;
  }

 private:
  qv::test::TempDir root_;
  fs::path dir_;
  std::vector<pid_t> started_;
};

}  // namespace service_test
