// The "/conv" line reader over arbitrary input: lines, line ends, UTF-8 checks, what it keeps.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

#include "app/std_streams.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const int fd = memfd_create("conv-input", MFD_CLOEXEC);
  if (fd < 0) return 0;
  if (write(fd, data, size) == static_cast<ssize_t>(size) && lseek(fd, 0, SEEK_SET) == 0) {
    app::LineReader reader(fd);
    for (;;) {
      const auto line = reader.next_line();
      if (line.status != app::LineReader::Status::Line) break;
      if (!app::is_valid_utf8(line.text) || line.text.find('\n') != std::string::npos) __builtin_trap();
    }
    app::Utf8Validator rest;
    (void)rest.feed(reader.take_buffered());
  }
  close(fd);
  return 0;
}
