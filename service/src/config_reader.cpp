/*
 * Reads settings from a text of key=value lines. A ConfigSource lookup loads the whole file anew,
 * finds the key's line and reads its value as a quoted string or a decimal number, so an edit to
 * the file shows at the next lookup. A missing path, an unreadable file and an absent key end
 * alike: no string, or the caller's fallback number. A capacity of n lets through n - 1
 * characters, and 0 lets through none.
 */
#include "service/config_reader.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/utf8.hpp"

namespace service {

namespace {

constexpr std::string_view BOM = "\xEF\xBB\xBF";

// Tab, CR, space and the byte-order mark, so that a mark at the start does not hide a key.
std::string_view trim_config_space(std::string_view s) {
  // Blanks and the mark are stripped in one loop because they can alternate, as in a space, the
  // mark and another space.
  for (;;) {
    if (!s.empty() && (s.front() == '\t' || s.front() == '\r' || s.front() == ' ')) s.remove_prefix(1);
    else if (s.starts_with(BOM)) s.remove_prefix(BOM.size());
    else break;
  }
  for (;;) {
    if (!s.empty() && (s.back() == '\t' || s.back() == '\r' || s.back() == ' ')) s.remove_suffix(1);
    else if (s.ends_with(BOM)) s.remove_suffix(BOM.size());
    else break;
  }
  return s;
}

// The first `count` characters (code points) of UTF-8 text.
std::string_view first_chars(std::string_view s, std::size_t count) {
  std::size_t i = 0;
  for (std::size_t n = 0; i < s.size() && n < count; ++n) {
    // Bytes of the form 10xxxxxx continue a character, so the cut never falls inside one: with
    // count 1, the three bytes of a Hangul syllable stay together.
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
  }
  return s.substr(0, i);
}

std::string_view with_capacity(std::string_view s, std::size_t capacity) {
  return capacity == 0 ? std::string_view() : first_chars(s, capacity - 1);
}

}  // namespace

std::optional<std::string> read_config_file(const std::filesystem::path& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  std::optional<std::string> result;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::size_t>(st.st_size) < MAX_CONFIG_FILE_BYTES) {
    std::string bytes;
    char buf[8192];
    bool failed = false;
    for (;;) {
      const ssize_t n = read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) failed = true;
      if (n <= 0) break;
      bytes.append(buf, static_cast<std::size_t>(n));
      // The file may grow while it is read; the size rule holds for what we take.
      if (bytes.size() >= MAX_CONFIG_FILE_BYTES) failed = true;
      if (failed) break;
    }
    // A failed or oversized read yields nothing rather than a cut-off text, in which later keys
    // would seem absent.
    if (!failed) result = platform::utf8_lossy(bytes);
  }
  close(fd);
  return result;
}

std::optional<std::string> config_get_raw(std::string_view text, std::string_view key, std::size_t capacity) {
  std::size_t start = 0;
  // The first line with the key wins, even when its value is empty, and later duplicates are not
  // looked at. Keys are compared with their case.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    if (trim_config_space(line.substr(0, eq)) != key) continue;
    return std::string(with_capacity(trim_config_space(line.substr(eq + 1)), capacity));
  }
  return std::nullopt;
}

std::optional<std::string> config_get_string(std::string_view text, std::string_view key, std::size_t capacity) {
  const auto raw = config_get_raw(text, key, RAW_STRING_CAPACITY);
  // The raw value was already cut to its own capacity, so an overlong one has lost its closing
  // quote and counts as absent. The size test keeps a lone quote from serving as both ends.
  if (!raw || raw->size() < 2 || raw->front() != '"' || raw->back() != '"') return std::nullopt;
  return std::string(with_capacity(std::string_view(*raw).substr(1, raw->size() - 2), capacity));
}

std::int32_t config_get_int(std::string_view text, std::string_view key, std::int32_t fallback) {
  const auto raw = config_get_raw(text, key, RAW_INT_CAPACITY);
  if (!raw) return fallback;
  std::string_view v = *raw;
  bool negative = false;
  if (!v.empty() && (v.front() == '+' || v.front() == '-')) {
    negative = v.front() == '-';
    v.remove_prefix(1);
  }
  if (v.empty()) return fallback;
  std::int64_t value = 0;
  for (const char c : v) {
    // One character that is not a digit rejects the whole value: 12px gives the fallback, not 12.
    if (c < '0' || c > '9' || value > INT_DIGIT_GUARD) return fallback;
    value = value * 10 + (c - '0');
  }
  return static_cast<std::int32_t>(negative ? -value : value);
}

std::optional<std::string> ConfigSource::get_string(std::string_view key, std::size_t capacity) const {
  if (!path_) return std::nullopt;
  const auto text = read_config_file(*path_);
  if (!text) return std::nullopt;
  return config_get_string(*text, key, capacity);
}

std::int32_t ConfigSource::get_int(std::string_view key, std::int32_t fallback) const {
  if (!path_) return fallback;
  const auto text = read_config_file(*path_);
  if (!text) return fallback;
  return config_get_int(*text, key, fallback);
}

}  // namespace service
