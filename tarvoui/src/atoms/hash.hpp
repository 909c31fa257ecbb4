// Byte hashing and ASCII keyword comparison used throughout the library.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tui {

// 32-bit FNV-1a; 0 is reserved for "no hash", so a zero result becomes 1.
std::uint32_t hash_bytes(const char* text, std::size_t length);

// Counted text against a NUL-terminated ASCII keyword, folding A-Z only.
int keyword_eq(const char* text, std::size_t length, const char* keyword);

inline char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace tui
