// Unbuffered writes to the standard streams, and the line reader of the headless mode's input.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/utf8.hpp"

namespace app {

// One write(2) of the whole text (retried on EINTR and short writes). A missing stream or a
// closed pipe loses the text; nothing else happens.
void write_unbuffered(int fd, std::string_view text);
void write_stdout_line(std::string_view line);  // adds the LF
void write_stderr_line(std::string_view line);  // adds the LF

// A line longer than this ends the input like a read error: nobody's path is that long, and the
// reader must not grow without bound on whatever the pipe carries.
inline constexpr std::size_t MAX_INPUT_LINE_BYTES = 1 << 20;

using platform::is_valid_utf8;
using platform::Utf8Validator;

class LineReader {
 public:
  explicit LineReader(int fd) : fd_(fd) {}

  enum class Status { Line, End, Error };
  struct Result {
    Status status;
    std::string text;  // the line without its LF (and without the CRs that follow the rules)
  };
  // The next line, LF and CR LF endings removed, then any CRs left at its end. A last line
  // without LF still counts as a line. Error: a read error, a line that is not UTF-8, or one
  // longer than MAX_INPUT_LINE_BYTES.
  Result next_line();
  // What was read past the last line taken, handed over once.
  std::string take_buffered();
  int fd() const { return fd_; }

 private:
  bool fill();

  int fd_;
  std::string buffer_;
  std::size_t start_ = 0;
  bool eof_ = false;
  bool failed_ = false;
};

}  // namespace app
