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
  if (length > available) return REPLACEMENT_CHARACTER;
  for (std::size_t i = 1; i < length; ++i) {
    if ((bytes[i] & 0xC0) != 0x80) return REPLACEMENT_CHARACTER;
    value = (value << 6) | (bytes[i] & 0x3F);
  }
  *out_length = length;
  return value;
}

std::size_t utf8_encode(std::uint32_t c, unsigned char* out) {
  if (c < 0x80) {
    out[0] = static_cast<unsigned char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<unsigned char>(0xC0 | (c >> 6));
    out[1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c <= 0xFFFF) {
    if (c >= 0xD800 && c <= 0xDFFF) return 0;
    out[0] = static_cast<unsigned char>(0xE0 | (c >> 12));
    out[1] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
    return 3;
  }
  if (c <= 0x10FFFF) {
    out[0] = static_cast<unsigned char>(0xF0 | (c >> 18));
    out[1] = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
    out[2] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
    out[3] = static_cast<unsigned char>(0x80 | (c & 0x3F));
    return 4;
  }
  return 0;
}

bool is_space(std::uint32_t c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

bool is_cjk(std::uint32_t c) {
  return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}

bool is_hangul(std::uint32_t c) {
  return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F) || (c >= 0xA960 && c <= 0xA97F) ||
         (c >= 0xAC00 && c <= 0xD7FF);
}

std::size_t normalize_newlines(char* buffer, std::size_t length) {
  std::size_t out = 0;
  for (std::size_t i = 0; i < length; ++i) {
    if (buffer[i] == '\r') {
      buffer[out++] = '\n';
      if (i + 1 < length && buffer[i + 1] == '\n') ++i;
    } else {
      buffer[out++] = buffer[i];
    }
  }
  return out;
}

}  // namespace tui
