/*
 * Strips a repeated character from the end of UTF-8 text by decoding backwards, one code point at
 * a time. Trimming stops at the first different character, at a malformed or overlong ending, or
 * when the text is empty.
 */
#include <optional>
#include <string>

#include "bindings/tarvoui.hpp"

namespace ui {
namespace {

constexpr std::size_t MAX_SEQUENCE_LENGTH = 4;

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The code point that ends the text and its byte length, when the last sequence is well formed.
std::optional<std::pair<char32_t, std::size_t>> last_code_point(std::string_view text) {
  std::size_t start = text.size();
  while (start > 0 && text.size() - start < MAX_SEQUENCE_LENGTH) {
    --start;
    if (!is_continuation(static_cast<unsigned char>(text[start]))) break;
  }
  if (start == text.size()) return std::nullopt;
  const auto lead = static_cast<unsigned char>(text[start]);
  const std::size_t length = text.size() - start;
  // A stray continuation byte expects 0, which no length here matches.
  const std::size_t expected = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (expected != length) return std::nullopt;
  // For E2 82 AC, length 3, the mask 0x7F >> 3 = 0x0F leaves 2, and the loop makes 0x82, then
  // 0x20AC.
  char32_t c = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t i = start + 1; i < text.size(); ++i) c = (c << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
  constexpr char32_t SMALLEST_OF_LENGTH[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < SMALLEST_OF_LENGTH[length]) return std::nullopt;  // overlong forms are not the character
  return std::pair{c, length};
}

}  // namespace

std::string trim_end_char(std::string_view text, char32_t character) {
  while (auto last = last_code_point(text)) {
    if (last->first != character) break;
    text.remove_suffix(last->second);
  }
  return std::string(text);
}

}  // namespace ui
