// UTF-8 decoding and encoding, character classes and line-end normalisation.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tui {

inline constexpr std::uint32_t REPLACEMENT_CHARACTER = 0xFFFD;

// Forgiving decoder: a malformed or truncated sequence yields U+FFFD with length 1, so decoding
// always advances. Overlong forms, surrogates and values above U+10FFFF are not rejected.
std::uint32_t utf8_decode(const unsigned char* bytes, std::size_t available, std::size_t* out_length);
// Writes up to 4 bytes; 0 (nothing written) for surrogates and values above U+10FFFF.
std::size_t utf8_encode(std::uint32_t code_point, unsigned char* out);

bool is_space(std::uint32_t code_point);  // tab, LF, FF, CR, space
bool is_cjk(std::uint32_t code_point);    // breakable on either side, full width
bool is_hangul(std::uint32_t code_point);

// In place: CR LF and lone CR become LF. Returns the new length.
std::size_t normalize_newlines(char* buffer, std::size_t length);

}  // namespace tui
