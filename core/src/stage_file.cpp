/*
 * Writes a byte stream to a file descriptor and remembers the error that stopped it. After a
 * failure, write refuses more data until restart clears the error and empties the file; finish
 * then closes it and reports the outcome.
 */
#include "stage_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace core {

StageFile::~StageFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool StageFile::fail(int error) {
  error_ = error;
  return false;
}

bool StageFile::open() {
  fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  return fd_ >= 0 || fail(errno);
}

bool StageFile::write(tlib::image::ByteView bytes) {
  if (fd_ < 0 || error_ != 0) return false;
  const std::uint8_t* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd_, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return fail(n < 0 ? errno : ENOSPC);
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

bool StageFile::restart() {
  if (fd_ < 0) return false;
  error_ = 0;
  // Truncating does not move the file offset, so without the seek the next write would leave a gap
  // of zeros.
  if (::ftruncate(fd_, 0) != 0 || ::lseek(fd_, 0, SEEK_SET) != 0) return fail(errno);
  return true;
}

bool StageFile::finish() {
  if (fd_ < 0) return false;
  const int fd = fd_;
  // Cleared before closing so that the destructor does not close the descriptor again.
  fd_ = -1;
  if (::close(fd) != 0 && error_ == 0) error_ = errno;
  return error_ == 0;
}

std::string StageFile::failure() const {
  std::string text = path_.string() + ": cannot write the staged result";
  if (error_ != 0) text += std::string(": ") + std::strerror(error_);
  return text;
}

}  // namespace core
