/*
 * Finds the memory mapping that holds an address by reading the kernel's text list through open,
 * read and close, without allocating. The reader fills a static buffer, cuts off one line at a
 * time and passes it to the line parser, which relies on the hex parser for both bounds. Because
 * that buffer is shared, only one lookup may run at a time.
 */
#include "proc_maps.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace tlib::except::detail {

namespace {

// Stops at the first character that is not a lowercase hex digit and leaves p there; having read
// no digit counts as failure.
bool parse_hex(const char*& p, const char* end, std::uint64_t& value) {
  value = 0;
  const char* start = p;
  while (p < end) {
    const char c = *p;
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else break;
    value = (value << 4) | static_cast<std::uint64_t>(d);
    ++p;
  }
  return p != start;
}

// Parses "start-end perms offset dev inode   path" into `out`; false for a malformed line.
bool parse_line(const char* p, const char* end, Mapping& out) {
  if (!parse_hex(p, end, out.start) || p >= end || *p != '-') return false;
  ++p;
  if (!parse_hex(p, end, out.end) || end - p < 5 || *p != ' ') return false;
  out.read = p[1] == 'r';
  out.write = p[2] == 'w';
  out.execute = p[3] == 'x';
  out.shared = p[4] == 's';
  p += 5;
  // Skip offset, device and inode: three fields.
  for (int field = 0; field < 3; ++field) {
    while (p < end && *p == ' ') ++p;
    while (p < end && *p != ' ') ++p;
  }
  while (p < end && *p == ' ') ++p;
  out.pseudo = p < end && *p == '[';
  out.file_backed = p < end && *p == '/';
  return true;
}

}  // namespace

bool find_mapping(std::uint64_t address, Mapping& out) {
  const int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  static char buffer[8192];  // the handler runs once; a static keeps the alternate stack small
  std::size_t filled = 0;
  bool found = false;
  bool eof = false;
  while (!found && !(eof && filled == 0)) {
    if (!eof && filled < sizeof buffer) {
      const ssize_t n = read(fd, buffer + filled, sizeof buffer - filled);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) eof = true;
      else filled += static_cast<std::size_t>(n);
    }
    std::size_t line_end = 0;
    while (line_end < filled && buffer[line_end] != '\n') ++line_end;
    // A line is parsed only once its newline has arrived, unless the file has ended or the buffer
    // is full, when waiting could never finish.
    if (line_end == filled && !eof && filled < sizeof buffer) continue;  // need more bytes
    Mapping m;
    // The end address is exclusive: 1000-2000 holds 0x1fff but not 0x2000.
    if (parse_line(buffer, buffer + line_end, m) && m.start <= address && address < m.end) {
      out = m;
      found = true;
    }
    const std::size_t consumed = line_end < filled ? line_end + 1 : filled;
    // Moves the unread rest to the front, so the buffer again begins where parsing goes on.
    // Copying upward is correct for this overlap.
    for (std::size_t i = consumed; i < filled; ++i) buffer[i - consumed] = buffer[i];
    filled -= consumed;
  }
  close(fd);
  return found;
}

}  // namespace tlib::except::detail
