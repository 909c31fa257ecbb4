/*
 * Puts files in place without overwriting an existing name. copy_file_exclusive creates its target
 * exclusively and removes it if the copy fails; rename_no_replace has the kernel refuse a taken
 * name, or gets the same effect from a hard link.
 */
#include "platform/fs_commit.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {

std::error_code last_error() { return {errno, std::generic_category()}; }

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  // Hands the descriptor over, so the destructor does not close it again.
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

std::error_code copy_contents(int in, int out) {
  char buf[1 << 16];
  for (;;) {
    const ssize_t n = read(in, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return last_error();
    }
    if (n == 0) return {};
    ssize_t done = 0;
    while (done < n) {
      const ssize_t w = write(out, buf + done, static_cast<size_t>(n - done));
      if (w < 0) {
        if (errno == EINTR) continue;
        return last_error();
      }
      done += w;
    }
  }
}

}  // namespace

Result<void> copy_file_exclusive(const std::filesystem::path& from, const std::filesystem::path& to) {
  Fd in(open(from.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) return std::unexpected(errno_at(from, "open"));
  // Because O_EXCL makes this call create the file, the unlink on failure does not hit one that
  // was there before.
  Fd out(open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666));
  if (out.get() < 0) return std::unexpected(errno_at(to, "create"));
  std::error_code err = copy_contents(in.get(), out.get());
  if (!err && fsync(out.get()) != 0) err = last_error();
  // Closed by hand because close can report a late write error, which the destructor would lose.
  if (close(out.release()) != 0 && !err) err = last_error();
  if (!err) return {};
  unlink(to.c_str());
  return std::unexpected(error_at(to, err, "write"));
}

Result<void> rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
  // These codes can mean that the kernel or file system lacks the flag; others, such as EEXIST,
  // are final.
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return std::unexpected(errno_at(to, "rename"));
  // No RENAME_NOREPLACE here: a hard link fails on an existing name just the same.
  if (link(from.c_str(), to.c_str()) != 0) return std::unexpected(errno_at(to, "link"));
  // Until this line both names refer to the same file, so a stop in between loses nothing.
  unlink(from.c_str());
  return {};
}

}  // namespace platform
