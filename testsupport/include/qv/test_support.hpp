// Test helpers: a temporary folder per test, whole-file I/O, and outside tools run from an
// argument vector (never through a shell) with their output captured.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <stdexcept>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace qv::test {

namespace fs = std::filesystem;

class TempDir {
 public:
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "qvtest-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    path_ = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    // Tests may leave read-only folders behind; make them writable before removing.
    for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      if (it->is_directory(ec)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }
  fs::path operator/(const fs::path& p) const { return path_ / p; }

 private:
  fs::path path_;
};

// Block reads: a character iterator costs seconds on images of a few megabytes in Debug builds.
template <class C>
inline C read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  C out;
  char block[1 << 16];
  while (in.read(block, sizeof block) || in.gcount() > 0) out.insert(out.end(), block, block + in.gcount());
  return out;
}

inline std::vector<std::uint8_t> read_bytes(const fs::path& p) { return read_all<std::vector<std::uint8_t>>(p); }

inline std::string read_text(const fs::path& p) { return read_all<std::string>(p); }

// For files that can vanish while read, such as /proc entries of a process that ends: the read
// then fails (ESRCH), which libstdc++ throws from the stream buffer; this gives "" instead.
inline std::string read_text_if_there(const fs::path& p) {
  try {
    return read_text(p);
  } catch (const std::exception&) {
    return {};
  }
}

inline void write_bytes(const fs::path& p, const void* data, std::size_t size) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

template <class C>
inline void write_bytes(const fs::path& p, const C& c) {
  write_bytes(p, c.data(), c.size());
}

struct RunResult {
  int exit_code = -1;  // -1 when the tool could not be started or died by a signal
  std::string out;
  std::string err;
  bool ok() const { return exit_code == 0; }
};

// Runs argv[0] found on PATH; stdin is /dev/null unless input is given.
inline RunResult run(const std::vector<std::string>& argv, const std::string& input = {}) {
  RunResult r;
  TempDir io;
  const fs::path in_path = io / "in", out_path = io / "out", err_path = io / "err";
  write_bytes(in_path, input);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, in_path.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&fa, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) {
    r.err = "cannot start " + argv[0];
    return r;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = read_text(out_path);
  r.err = read_text(err_path);
  return r;
}

inline RunResult run(std::initializer_list<std::string> argv, const std::string& input = {}) {
  return run(std::vector<std::string>(argv), input);
}

// True when a program of that name is on PATH.
inline bool have_tool(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::string p = path;
  std::size_t start = 0;
  while (start <= p.size()) {
    const std::size_t end = p.find(':', start);
    const std::string dir = p.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!dir.empty() && access((fs::path(dir) / name).c_str(), X_OK) == 0) return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

// PSNR in dB over the colour channels of two RGBA buffers; 99 when equal, 0 for different sizes.
inline double psnr_rgb(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  if (a.size() != b.size() || a.empty()) return 0;
  double se = 0;
  std::size_t n = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (i % 4 == 3) continue;
    const double d = double(a[i]) - double(b[i]);
    se += d * d;
    ++n;
  }
  if (se == 0) return 99;
  return 10 * std::log10(255.0 * 255.0 / (se / double(n)));
}

inline fs::path testdata_dir() { return fs::path(QV_TESTDATA_DIR); }
inline fs::path source_dir() { return fs::path(QV_SOURCE_DIR); }

}  // namespace qv::test
