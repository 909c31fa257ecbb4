// Reading files whole (or streamed by offset), the one place that does: regular files only,
// opened without blocking (a named pipe without a writer would hang a plain open), the size
// checked before any read.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/result.hpp"

namespace platform {

using FileBytes = std::vector<std::uint8_t>;

class InputFile {
 public:
  // A FIFO, device, socket or folder is refused with a message that says which it is.
  static Result<InputFile> open(const std::filesystem::path& path);
  InputFile(InputFile&& other) noexcept;
  InputFile& operator=(InputFile&& other) noexcept;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile();

  std::uint64_t size() const { return size_; }
  const std::filesystem::path& path() const { return path_; }
  // Up to `count` bytes from the start.
  Result<FileBytes> read_head(std::size_t count) const;
  // Up to `count` bytes from `offset` into `out`, for a reader that streams the file; fewer only
  // where the file ends.
  Result<std::size_t> read_at(std::uint64_t offset, std::uint8_t* out, std::size_t count) const;
  // The whole file; a file over `max_bytes` (also one that grows past it while read) is refused
  // with std::errc::file_too_large before memory is taken for it.
  Result<FileBytes> read_all(std::uint64_t max_bytes) const;

 private:
  InputFile(int fd, std::uint64_t size, std::filesystem::path path) : fd_(fd), size_(size), path_(std::move(path)) {}
  int fd_ = -1;
  std::uint64_t size_ = 0;
  std::filesystem::path path_;
};

// open + read_all.
Result<FileBytes> read_file(const std::filesystem::path& path, std::uint64_t max_bytes);

}  // namespace platform
