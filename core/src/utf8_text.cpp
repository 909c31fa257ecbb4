/*
 * Decodes, encodes and trims UTF-8 text, and changes or compares case for ASCII letters only.
 * Trimming is built on the strict decoder, so it recognises multi-byte spaces and never cuts a
 * character in half.
 */
#include "utf8_text.hpp"

namespace core::utf8 {

std::optional<char32_t> next(std::string_view text, std::size_t& pos) {
  // `pos` moves only on success, so after a failure the caller still has the position of the bad
  // sequence.
  if (pos >= text.size()) return std::nullopt;
  const auto b0 = static_cast<unsigned char>(text[pos]);
  int len = 0;
  char32_t c = 0;
  if (b0 < 0x80) {
    ++pos;
    return b0;
  } else if (b0 >= 0xC2 && b0 <= 0xDF) {
    // 0xC0 and 0xC1 could only begin overlong forms. Leaving them out of this range is why the
    // check at the end needs no two-byte case.
    len = 2;
    c = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    c = b0 & 0x0F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    c = b0 & 0x07;
  } else {
    return std::nullopt;
  }
  if (text.size() - pos < static_cast<std::size_t>(len)) return std::nullopt;
  for (int i = 1; i < len; ++i) {
    const auto b = static_cast<unsigned char>(text[pos + i]);
    if ((b & 0xC0) != 0x80) return std::nullopt;
    // Each following byte adds six bits: E2 82 AC runs 0x2, 0x82, 0x20AC, the euro sign.
    c = (c << 6) | (b & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
  if ((len == 3 && c < 0x800) || (len == 4 && (c < 0x10000 || c > 0x10FFFF)) || (c >= 0xD800 && c <= 0xDFFF))
    return std::nullopt;
  pos += static_cast<std::size_t>(len);
  return c;
}

bool is_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string_view trim_space(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t p = start;
    auto c = next(text, p);
    if (!c || !is_space(*c)) break;
    start = p;
  }
  // `end` stays just behind the last character that is not a space, so inner spaces are kept and
  // trailing ones fall away.
  std::size_t end = start;
  std::size_t pos = start;
  while (pos < text.size()) {
    auto c = next(text, pos);
    if (!c) {  // not UTF-8 past here: keep the rest untouched
      end = text.size();
      break;
    }
    if (!is_space(*c)) end = pos;
  }
  return text.substr(start, end - start);
}

// Does not check its input: surrogates and values past U+10FFFF must be refused by the caller, as
// the settings parser does. U+00E9 takes the two-byte branch and gives C3 A9.
void append(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string ascii_upper(std::string_view text) {
  std::string s(text);
  // Bytes of multi-byte characters lie outside the tested range and pass through, so the text
  // stays valid and keeps its length.
  for (char& ch : s)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  return s;
}

std::string ascii_lower(std::string_view text) {
  std::string s(text);
  for (char& ch : s)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  return s;
}

bool iequals_ascii(std::string_view a, std::string_view b) {
  return a.size() == b.size() && ascii_lower(a) == ascii_lower(b);
}

}  // namespace core::utf8
