/*
 * Provides the byte hash used for interning names and a case-insensitive comparison of counted
 * text with a terminated keyword.
 */
#include "atoms/hash.hpp"

namespace tui {

std::uint32_t hash_bytes(const char* text, std::size_t length) {
  std::uint32_t h = 2166136261u;
  for (std::size_t i = 0; i < length; ++i) {
    // Without the unsigned cast, bytes from 0x80 up could sign-extend and change the hash between
    // platforms.
    h ^= static_cast<unsigned char>(text[i]);
    h *= 16777619u;
  }
  return h ? h : 1u;
}

int keyword_eq(const char* text, std::size_t length, const char* keyword) {
  if (!keyword) return 0;
  for (std::size_t i = 0; i < length; ++i) {
    // Stops before reading past a keyword shorter than the text.
    if (keyword[i] == '\0') return 0;
    if (ascii_lower(text[i]) != ascii_lower(keyword[i])) return 0;
  }
  // The keyword must end here too, so "di" does not match "div".
  return keyword[length] == '\0' ? 1 : 0;
}

}  // namespace tui
