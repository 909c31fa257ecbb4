#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/fs_atomic.hpp"
#include "platform/registry.hpp"

namespace platform::registry {
namespace {

namespace fs = std::filesystem;

// Far above anything the programs store; guards the read of a damaged or foreign file.
constexpr off_t MAX_HIVE_FILE_SIZE = 16 * 1024 * 1024;

RegistryError error_at(const fs::path& p, int err, std::string_view what = {}) {
  return platform::error_at(p, std::error_code(err, std::generic_category()), what);
}

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

fs::path home_dir() {
  if (std::string h = env("HOME"); !h.empty()) return h;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/";
}

// mkdir -p, creating missing levels private to the user.
int make_dirs(const fs::path& dir) {
  struct stat st {};
  if (stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
  if (dir.has_parent_path() && dir.parent_path() != dir)
    if (const int e = make_dirs(dir.parent_path())) return e;
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return errno;
  return 0;
}

class FileLock {
 public:
  explicit FileLock(const fs::path& path) {
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) {
      err_ = errno;
      return;
    }
    while (flock(fd_, LOCK_EX) != 0) {
      if (errno != EINTR) {
        err_ = errno;
        return;
      }
    }
  }
  ~FileLock() {
    if (fd_ >= 0) close(fd_);  // closing releases the lock
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  int error() const { return err_; }

 private:
  int fd_ = -1;
  int err_ = 0;
};

Result<Hive> load(const fs::path& file) {
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return Hive{};
    return std::unexpected(error_at(file, errno));
  }
  struct Closer {
    int fd;
    ~Closer() { close(fd); }
  } closer{fd};
  struct stat st {};
  if (fstat(fd, &st) != 0) return std::unexpected(error_at(file, errno));
  if (!S_ISREG(st.st_mode)) return std::unexpected(error_at(file, EINVAL, "not a regular file"));
  if (st.st_size > MAX_HIVE_FILE_SIZE) return std::unexpected(error_at(file, EFBIG));
  std::string text;
  char buf[65536];
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(error_at(file, errno));
    }
    if (n == 0) break;
    if (text.size() + static_cast<std::size_t>(n) > static_cast<std::size_t>(MAX_HIVE_FILE_SIZE))
      return std::unexpected(error_at(file, EFBIG));
    text.append(buf, static_cast<std::size_t>(n));
  }
  auto hive = parse_hive(text);
  // A file we cannot read is never overwritten: it may hold values of a newer program.
  if (!hive) return std::unexpected(error_at(file, EILSEQ, hive.error()));
  return std::move(*hive);
}

RegistryError invalid_name(std::string_view key, std::string_view name) {
  return RegistryError{std::make_error_code(std::errc::invalid_argument),
                       "invalid registry key or value name: \"" + std::string(key) + "\" \"" + std::string(name) + "\""};
}

}  // namespace

fs::path registry_dir() {
  if (std::string d = env("QUORVANTIX_REGISTRY_DIR"); !d.empty()) return d;
  std::string config = env("XDG_CONFIG_HOME");
  // XDG base directories must be absolute; a relative one is ignored.
  const fs::path base = (!config.empty() && config.front() == '/') ? fs::path(config) : home_dir() / ".config";
  return base / "Tarvonet";
}

fs::path hive_file() { return registry_dir() / "registry.reg"; }

Result<Hive> read_hive() {
  // Writers replace the file by rename, so a plain read always sees one whole version.
  return load(hive_file());
}

Result<void> modify_hive(const std::function<bool(Hive&)>& change) {
  const fs::path dir = registry_dir();
  const fs::path file = dir / "registry.reg";
  if (const int e = make_dirs(dir)) return std::unexpected(error_at(dir, e));
  FileLock lock(dir / "registry.reg.lock");
  if (lock.error()) return std::unexpected(error_at(dir / "registry.reg.lock", lock.error()));
  auto hive = load(file);
  if (!hive) return std::unexpected(std::move(hive.error()));
  if (!change(*hive)) return {};
  if (auto written = write_file_atomic(file, format_hive(*hive)); !written) return std::unexpected(written.error());
  chmod(file.c_str(), 0600);  // a first write gets the umask's mode
  return {};
}

Result<std::optional<Value>> get_value(std::string_view key, std::string_view name) {
  auto hive = read_hive();
  if (!hive) return std::unexpected(std::move(hive.error()));
  const Value* v = hive->find(key, name);
  return v ? std::optional<Value>(*v) : std::nullopt;
}

Result<void> set_value(std::string_view key, std::string_view name, Value value) {
  if (!Hive::valid_key_path(key) || !Hive::valid_value_name(name)) return std::unexpected(invalid_name(key, name));
  return modify_hive([&](Hive& h) {
    if (const Value* old = h.find(key, name); old && *old == value) return false;
    h.set(key, name, value);
    return true;
  });
}

Result<bool> delete_value(std::string_view key, std::string_view name) {
  bool removed = false;
  auto r = modify_hive([&](Hive& h) { return removed = h.erase_value(key, name); });
  if (!r) return std::unexpected(std::move(r.error()));
  return removed;
}

Result<bool> delete_key_tree(std::string_view key) {
  bool removed = false;
  auto r = modify_hive([&](Hive& h) { return removed = h.erase_tree(key); });
  if (!r) return std::unexpected(std::move(r.error()));
  return removed;
}

}  // namespace platform::registry
