// Fixed-storage text building for code that runs inside a signal handler: no allocation, no
// locale, no locks. Appends past the limit (capacity minus the tail reserve) are dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tlib::except::detail {

class SafeText {
 public:
  SafeText(char* storage, std::size_t capacity) : data_(storage), capacity_(capacity) {}

  void clear() { length_ = 0; reserve_ = 0; }
  void set_reserve(std::uint64_t reserve) { reserve_ = reserve > capacity_ ? capacity_ : reserve; }
  std::size_t length() const { return length_; }
  void set_length(std::size_t length) { length_ = length < capacity_ ? length : capacity_; }
  const char* data() const { return data_; }
  std::string_view view() const { return {data_, length_}; }
  // True when appends are being dropped because the limit is reached.
  bool at_limit() const { return length_ >= capacity_ - reserve_; }

  void append(char c) {
    if (length_ < capacity_ - reserve_) data_[length_++] = c;
  }
  void append(std::string_view text) {
    for (char c : text) append(c);
  }
  void append(const char* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) append(data[i]);
  }
  // Upper-case hexadecimal, zero-padded to at least `min_digits` (at most 16 digits).
  void append_hex(std::uint64_t value, int min_digits, bool lower = false) {
    char digits[16];
    int n = 0;
    const char* alphabet = lower ? "0123456789abcdef" : "0123456789ABCDEF";
    do {
      digits[n++] = alphabet[value & 0xF];
      value >>= 4;
    } while (value != 0 && n < 16);
    while (n < min_digits && n < 16) digits[n++] = '0';
    while (n > 0) append(digits[--n]);
  }
  void append_dec(std::uint64_t value, int min_digits = 1) {
    char digits[20];
    int n = 0;
    do {
      digits[n++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0);
    while (n < min_digits && n < 20) digits[n++] = '0';
    while (n > 0) append(digits[--n]);
  }

 private:
  char* data_;
  std::size_t capacity_;
  std::size_t length_ = 0;
  std::size_t reserve_ = 0;
};

// Length of a NUL-terminated text without calling into libc.
inline std::size_t safe_strlen(const char* s) {
  std::size_t n = 0;
  while (s[n] != '\0') ++n;
  return n;
}

}  // namespace tlib::except::detail
