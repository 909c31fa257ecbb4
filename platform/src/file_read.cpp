/*
 * Opens a regular file, records its size and reads it by position, with a byte limit for
 * whole-file reads. InputFile::open gives the object its descriptor, which the destructor closes;
 * the head, positioned and whole-file reads then share read_at_most, which uses pread and so
 * leaves no file position for the next read to depend on. The recorded size is only a starting
 * point, since the file may change while it is read.
 */
#include "platform/file_read.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <utility>

namespace platform {

namespace {

// Upper bound for a single pread, 1 MiB, and the largest step by which read_all grows its buffer.
constexpr std::size_t READ_CHUNK = 1 << 20;

const char* kind_of(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder, not a file";
  if (S_ISFIFO(mode)) return "a named pipe, not a regular file";
  if (S_ISSOCK(mode)) return "a socket, not a regular file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device, not a regular file";
  return "not a regular file";
}

// pread from `offset` until `out` holds `want` bytes or the file ends; the number read.
Result<std::size_t> read_at_most(int fd, const std::filesystem::path& path, std::uint8_t* out, std::size_t want,
                                 std::uint64_t offset = 0) {
  std::size_t got = 0;
  while (got < want) {
    const ssize_t n = ::pread(fd, out + got, std::min(want - got, READ_CHUNK), static_cast<off_t>(offset + got));
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(errno_at(path, "read"));
    }
    // End of file before want bytes is no error; the caller sees the smaller count.
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return got;
}

PlatformError too_large(const std::filesystem::path& path, std::uint64_t size, std::uint64_t max_bytes) {
  return error_at(path, std::make_error_code(std::errc::file_too_large),
                  std::to_string(size) + " bytes, more than the " + std::to_string(max_bytes) +
                      " an image within the limits can take");
}

}  // namespace

Result<InputFile> InputFile::open(const std::filesystem::path& path) {
  // O_NONBLOCK keeps open from waiting for a writer when the path is a named pipe, and O_NOCTTY
  // keeps a terminal from becoming the controlling one.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return std::unexpected(errno_at(path, "open"));
  // The object owns the descriptor from here, so the early returns below close it.
  InputFile file(fd, 0, path);
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::unexpected(errno_at(path, "stat"));
  if (!S_ISREG(st.st_mode))
    return std::unexpected(error_at(path, std::make_error_code(std::errc::invalid_argument), kind_of(st.st_mode)));
  // Regular files never block; the flag only guarded the open.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  file.size_ = static_cast<std::uint64_t>(st.st_size);
  return file;
}

// The source is left with -1, so only one object closes the descriptor.
InputFile::InputFile(InputFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(other.size_), path_(std::move(other.path_)) {}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    size_ = other.size_;
    path_ = std::move(other.path_);
  }
  return *this;
}

InputFile::~InputFile() {
  if (fd_ >= 0) ::close(fd_);
}

Result<FileBytes> InputFile::read_head(std::size_t count) const {
  // A huge count allocates no more than the recorded size, and the resize below covers a file that
  // has shrunk since.
  FileBytes head(std::min<std::uint64_t>(count, size_));
  auto got = read_at_most(fd_, path_, head.data(), head.size());
  if (!got) return std::unexpected(got.error());
  head.resize(*got);
  return head;
}

Result<std::size_t> InputFile::read_at(std::uint64_t offset, std::uint8_t* out, std::size_t count) const {
  return read_at_most(fd_, path_, out, count, offset);
}

Result<FileBytes> InputFile::read_all(std::uint64_t max_bytes) const {
  if (size_ > max_bytes) return std::unexpected(too_large(path_, size_, max_bytes));
  FileBytes data;
  try {
    // One byte more than the size tells a file that grew since it was measured.
    data.resize(static_cast<std::size_t>(std::min(size_ + 1, max_bytes + 1)));
  } catch (const std::bad_alloc&) {
    return std::unexpected(error_at(path_, std::make_error_code(std::errc::not_enough_memory), "read"));
  }
  auto got = read_at_most(fd_, path_, data.data(), data.size());
  if (!got) return std::unexpected(got.error());
  if (*got > max_bytes) return std::unexpected(too_large(path_, *got, max_bytes));
  // A full buffer means at least one byte beyond the recorded size: for size 10 and limit 100 the
  // buffer is 11, and a file still 10 long skips this block.
  if (*got == data.size()) {
    // It grew: take the rest in chunks, still within the limit.
    for (;;) {
      const std::size_t before = data.size();
      // Allows one byte past the limit so that an excess can be seen: with 11 bytes read and limit
      // 100, want is 101 - 11 = 90, and a total of 101 is refused below.
      const std::size_t want = std::min<std::uint64_t>(READ_CHUNK, max_bytes + 1 - before);
      if (want == 0) return std::unexpected(too_large(path_, before, max_bytes));
      data.resize(before + want);
      ssize_t n = 0;
      while ((n = ::pread(fd_, data.data() + before, want, static_cast<off_t>(before))) < 0 && errno == EINTR) {
      }
      if (n < 0) return std::unexpected(errno_at(path_, "read"));
      data.resize(before + static_cast<std::size_t>(n));
      if (n == 0) break;
      if (data.size() > max_bytes) return std::unexpected(too_large(path_, data.size(), max_bytes));
    }
    return data;
  }
  data.resize(*got);
  return data;
}

Result<FileBytes> read_file(const std::filesystem::path& path, std::uint64_t max_bytes) {
  auto file = InputFile::open(path);
  if (!file) return std::unexpected(file.error());
  return file->read_all(max_bytes);
}

}  // namespace platform
