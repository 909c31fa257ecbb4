/*
 * Replaces a file in one step: the data goes to a temporary file in the same folder, is flushed to
 * disk and is then renamed over the target. Readers see either the old content or the new, and a
 * failed write or rename leaves the target as it was.
 */
#include "platform/fs_atomic.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/guid.hpp"

namespace platform {

namespace {

std::error_code last_error() { return {errno, std::generic_category()}; }

std::error_code write_all(int fd, std::string_view data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t w = write(fd, data.data() + done, data.size() - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      return last_error();
    }
    done += static_cast<std::size_t>(w);
  }
  return {};
}

}  // namespace

Result<void> write_file_atomic(const std::filesystem::path& path, std::string_view data,
                               const std::function<void()>& before_rename) {
  const std::filesystem::path dir = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  // Appended piece by piece: g++ 12 warns falsely (-Wrestrict) on a chain of string "+".
  std::string name = ".";
  name += path.filename().native();
  name += '.';
  name += new_guid_text();
  name += ".tmp";
  const std::filesystem::path tmp = dir / name;
  const int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) return std::unexpected(errno_at(tmp, "create"));
  std::error_code err = write_all(fd, data);
  struct stat old {};
  // The new file takes over the mode of the one it replaces, so 0600 stays 0600 instead of the
  // umask's default.
  if (!err && stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode) && fchmod(fd, old.st_mode & 07777) != 0)
    err = last_error();
  // The data must reach the disk before the rename does, or a crash could leave the name on an
  // incomplete file.
  if (!err && fsync(fd) != 0) err = last_error();
  if (close(fd) != 0 && !err) err = last_error();
  if (!err && before_rename) before_rename();
  if (!err && rename(tmp.c_str(), path.c_str()) != 0) err = last_error();
  if (err) {
    unlink(tmp.c_str());
    return std::unexpected(error_at(path, err, "write"));
  }
  // Flushing the folder makes the rename itself last; a failure is not reported, as the new file
  // is already in place.
  const int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    fsync(dfd);
    close(dfd);
  }
  return {};
}

}  // namespace platform
