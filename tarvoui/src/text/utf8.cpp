/*
 * Converts between UTF-8 bytes and code points, classifies code points by fixed ranges and
 * rewrites line ends in place. The functions keep no state: a caller walks text by decoding at an
 * offset and advancing by the length written back.
 */
#include "text/utf8.hpp"

namespace tui {

std::uint32_t utf8_decode(const unsigned char* bytes, std::size_t available, std::size_t* out_length) {
  *out_length = 1;
  if (available == 0) return REPLACEMENT_CHARACTER;
  const unsigned char lead = bytes[0];
  if (lead < 0x80) return lead;
  std::size_t length;
  std::uint32_t value;
  if (lead < 0xC0) return REPLACEMENT_CHARACTER;  // stray continuation byte
  if (lead < 0xE0) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead < 0xF0) {
    length = 3;
    value = lead & 0x0F;
  } else {
    length = 4;
    value = lead & 0x07;
  }
  // The length written back is still 1, so the caller resumes right after the lead byte and not
  // past the end.
  if (length > available) return REPLACEMENT_CHARACTER;
  for (std::size_t i = 1; i < length; ++i) {
    // C3 41 gives U+FFFD with length 1, and the next call then decodes 41 as 'A' instead of losing
    // it.
    if ((bytes[i] & 0xC0) != 0x80) return REPLACEMENT_CHARACTER;
    // Each continuation byte appends six bits: for C3 A9 the value goes from 3 to 0xC0 | 0x29 =
    // 0xE9.
    value = (value << 6) | (bytes[i] & 0x3F);
  }
  *out_length = length;
  return value;
}

std::size_t utf8_encode(std::uint32_t code_point, unsigned char* out) {
  if (code_point < 0x80) {
    out[0] = static_cast<unsigned char>(code_point);
    return 1;
  }
  if (code_point < 0x800) {
    out[0] = static_cast<unsigned char>(0xC0 | (code_point >> 6));
    out[1] = static_cast<unsigned char>(0x80 | (code_point & 0x3F));
    return 2;
  }
  if (code_point <= 0xFFFF) {
    // Surrogates lie inside the three-byte range, so they are refused before anything is written.
    if (code_point >= 0xD800 && code_point <= 0xDFFF) return 0;
    out[0] = static_cast<unsigned char>(0xE0 | (code_point >> 12));
    out[1] = static_cast<unsigned char>(0x80 | ((code_point >> 6) & 0x3F));
    out[2] = static_cast<unsigned char>(0x80 | (code_point & 0x3F));
    return 3;
  }
  if (code_point <= 0x10FFFF) {
    out[0] = static_cast<unsigned char>(0xF0 | (code_point >> 18));
    out[1] = static_cast<unsigned char>(0x80 | ((code_point >> 12) & 0x3F));
    out[2] = static_cast<unsigned char>(0x80 | ((code_point >> 6) & 0x3F));
    out[3] = static_cast<unsigned char>(0x80 | (code_point & 0x3F));
    return 4;
  }
  return 0;
}

bool is_space(std::uint32_t code_point) {
  return code_point == '\t' || code_point == '\n' || code_point == '\f' || code_point == '\r' || code_point == ' ';
}

bool is_cjk(std::uint32_t code_point) {
  return (code_point >= 0x1100 && code_point <= 0x11FF) || (code_point >= 0x2E80 && code_point <= 0x9FFF) ||
         (code_point >= 0xAC00 && code_point <= 0xD7AF) || (code_point >= 0xF900 && code_point <= 0xFAFF) ||
         (code_point >= 0xFF00 && code_point <= 0xFFEF) || (code_point >= 0x20000 && code_point <= 0x2FFFF);
}

bool is_hangul(std::uint32_t code_point) {
  return (code_point >= 0x1100 && code_point <= 0x11FF) || (code_point >= 0x3130 && code_point <= 0x318F) ||
         (code_point >= 0xA960 && code_point <= 0xA97F) || (code_point >= 0xAC00 && code_point <= 0xD7FF);
}

// Works in place because out never gets ahead of i. Bytes past the returned length keep their old
// content.
std::size_t normalize_newlines(char* buffer, std::size_t length) {
  std::size_t out = 0;
  for (std::size_t i = 0; i < length; ++i) {
    if (buffer[i] == '\r') {
      buffer[out++] = '\n';
      // Skips the LF of a pair so that it yields one line end: "a\r\nb" shrinks from 4 bytes to 3.
      if (i + 1 < length && buffer[i + 1] == '\n') ++i;
    } else {
      buffer[out++] = buffer[i];
    }
  }
  return out;
}

}  // namespace tui
