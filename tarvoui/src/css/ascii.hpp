#pragma once
// ASCII helpers for the CSS dialect: keywords compare case-insensitively,
// names keep their bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "atoms/hash.hpp"

namespace tui::css_ascii {

inline char lower(char c) { return ascii_lower(c); }

// Counted text against a NUL-terminated keyword, ASCII case-insensitively.
inline bool ieq(const char* text, size_t length, const char* keyword) {
  return keyword_eq(text, length, keyword) != 0;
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
