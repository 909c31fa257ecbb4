#include "platform/fs_temp.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/guid.hpp"

namespace platform {

namespace {

std::error_code last_error() { return {errno, std::generic_category()}; }

std::filesystem::path temp_base() {
  const char* env = std::getenv("TMPDIR");
  if (env && env[0] == '/') return env;
  return "/tmp";
}

}  // namespace

Result<void> ensure_private_dir(const std::filesystem::path& dir) {
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return std::unexpected(errno_at(dir, "create"));
  // Open without following a link so that the checks and the chmod apply to the folder itself.
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return std::unexpected(errno_at(dir, "open"));
  struct stat st {};
  std::error_code err;
  if (fstat(fd, &st) != 0) {
    err = last_error();
  } else if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid()) {
    err = std::make_error_code(std::errc::permission_denied);
  } else if ((st.st_mode & 077) != 0 && fchmod(fd, 0700) != 0) {
    err = last_error();
  }
  close(fd);
  if (err) return std::unexpected(error_at(dir, err, "private folder"));
  return {};
}

Result<std::filesystem::path> user_temp_root() {
  const std::filesystem::path root = temp_base() / ("Quorvantix-" + std::to_string(geteuid()));
  if (auto made = ensure_private_dir(root); !made) return std::unexpected(made.error());
  return root;
}

Result<std::filesystem::path> make_private_temp_dir() {
  auto root = user_temp_root();
  if (!root) return std::unexpected(root.error());
  for (int attempt = 0; attempt < 3; ++attempt) {
    std::filesystem::path dir = *root / new_guid_text();
    if (mkdir(dir.c_str(), 0700) == 0) return dir;
    if (errno != EEXIST) return std::unexpected(errno_at(dir, "create"));
  }
  return std::unexpected(error_at(*root, std::make_error_code(std::errc::file_exists), "new work folder"));
}

}  // namespace platform
