/*
 * Recognises Unicode white space directly in UTF-8 bytes, without decoding, and offers ASCII-only
 * case folding beside it. Trimming asks white_space_length_at at successive positions, and
 * non_blank reaches it through is_blank. Bytes that form no known space, malformed ones included,
 * count as text.
 */
#include "tlib/text.hpp"

namespace tlib {

std::size_t white_space_length_at(std::string_view s, std::size_t i) {
  // Past the end this yields 0, which matches no byte tested below, so a sequence cut short is
  // simply not a space.
  const auto b = [&](std::size_t k) { return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0u; };
  const unsigned c0 = b(0);
  if ((c0 >= 0x09 && c0 <= 0x0D) || c0 == 0x20) return 1;
  if (c0 == 0xC2 && (b(1) == 0x85 || b(1) == 0xA0)) return 2;
  if (c0 == 0xE1 && b(1) == 0x9A && b(2) == 0x80) return 3;  // U+1680
  if (c0 == 0xE2 && b(1) == 0x80 && ((b(2) >= 0x80 && b(2) <= 0x8A) || b(2) == 0xA8 || b(2) == 0xA9 || b(2) == 0xAF))
    return 3;                                                 // U+2000-200A, 2028, 2029, 202F
  if (c0 == 0xE2 && b(1) == 0x81 && b(2) == 0x9F) return 3;  // U+205F
  if (c0 == 0xE3 && b(1) == 0x80 && b(2) == 0x80) return 3;  // U+3000
  return 0;
}

std::string_view trim_white_space(std::string_view s) {
  for (std::size_t n; !s.empty() && (n = white_space_length_at(s, 0)) != 0;) s.remove_prefix(n);
  // Multi-byte spaces cannot be recognised from their last byte, so walk forward and
  // remember where the last non-space ended.
  std::size_t end = 0;
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t n = white_space_length_at(s, i);
    if (n == 0) {
      // One byte at a time is enough: the later bytes of a character never equal a first byte
      // tested above. For "a b " `end` moves to 1, then 3.
      ++i;
      end = i;
    } else {
      i += n;
    }
  }
  return s.substr(0, end);
}

std::optional<std::string> non_blank(std::optional<std::string> text) {
  if (!text || is_blank(*text)) return std::nullopt;
  return text;
}

std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool equals_ascii_ci(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

}  // namespace tlib
