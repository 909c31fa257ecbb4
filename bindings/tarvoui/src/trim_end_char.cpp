#include <string>

#include "bindings/tarvoui.hpp"

namespace ui {
namespace {

std::string encode_utf8(char32_t c) {
  std::string out;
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
  return out;
}

}  // namespace

std::string trim_end_char(std::string_view text, char32_t character) {
  // A whole encoded code point at the end is a whole code point: UTF-8 lead bytes never occur
  // as continuation bytes, so a suffix match cannot start inside another character.
  const std::string encoded = encode_utf8(character);
  while (!encoded.empty() && text.ends_with(encoded)) text.remove_suffix(encoded.size());
  return std::string(text);
}

}  // namespace ui
