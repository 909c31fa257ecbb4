#pragma once
// ASCII helpers for the CSS dialect: keywords compare case-insensitively,
// names keep their bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tui::css_ascii {

inline char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// Counted text against a NUL-terminated lower-case keyword.
inline bool ieq(const char* text, size_t length, const char* keyword) {
  size_t i = 0;
  for (; i < length; ++i) {
    if (keyword[i] == 0 || lower(text[i]) != keyword[i]) return false;
  }
  return keyword[i] == 0;
}

inline bool starts_with_i(const char* text, size_t length, const char* prefix) {
  size_t n = std::strlen(prefix);
  return length >= n && ieq(text, n, prefix);
}

inline bool is_trim_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

inline void trim(const char*& text, size_t& length) {
  while (length > 0 && is_trim_space(text[0])) ++text, --length;
  while (length > 0 && is_trim_space(text[length - 1])) --length;
}

}  // namespace tui::css_ascii
