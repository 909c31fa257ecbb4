#include "app/std_streams.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace app {

void write_unbuffered(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

void write_stdout_line(std::string_view line) {
  std::string text(line);
  text += '\n';
  write_unbuffered(STDOUT_FILENO, text);
}

void write_stderr_line(std::string_view line) {
  std::string text(line);
  text += '\n';
  write_unbuffered(STDERR_FILENO, text);
}

std::string LineReader::take_buffered() {
  std::string rest = buffer_.substr(start_);
  buffer_.clear();
  start_ = 0;
  return rest;
}

bool LineReader::fill() {
  if (eof_ || failed_) return false;
  if (start_ > 0) {
    buffer_.erase(0, start_);
    start_ = 0;
  }
  char chunk[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd_, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      failed_ = true;
      return false;
    }
    if (n == 0) {
      eof_ = true;
      return false;
    }
    buffer_.append(chunk, static_cast<std::size_t>(n));
    return true;
  }
}

LineReader::Result LineReader::next_line() {
  const auto take = [this](std::size_t end, std::size_t next) -> Result {
    if (end - start_ > MAX_INPUT_LINE_BYTES) {
      failed_ = true;
      return {Status::Error, {}};
    }
    std::string line = buffer_.substr(start_, end - start_);
    start_ = next;
    while (!line.empty() && line.back() == '\r') line.pop_back();
    if (!is_valid_utf8(line)) return {Status::Error, {}};
    return {Status::Line, std::move(line)};
  };
  std::size_t scanned = 0;  // bytes after start_ already searched; fill() keeps this valid
  for (;;) {
    const std::size_t lf = buffer_.find('\n', start_ + scanned);
    if (lf != std::string::npos) return take(lf, lf + 1);
    scanned = buffer_.size() - start_;
    if (scanned > MAX_INPUT_LINE_BYTES) {
      failed_ = true;
      return {Status::Error, {}};
    }
    if (!fill()) {
      if (failed_) return {Status::Error, {}};
      if (start_ == buffer_.size()) return {Status::End, {}};
      return take(buffer_.size(), buffer_.size());
    }
  }
}

}  // namespace app
