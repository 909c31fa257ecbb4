// Characters and words of a value, for deletion and Ctrl movement.
#include "editing/internal.hpp"
#include "text/utf8.hpp"

namespace tui {
namespace {

// Adds the Unicode blanks, such as the no-break space 0xA0, to those is_space knows.
bool is_white(std::uint32_t c) {
  return is_space(c) || c == 0x0B || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
         c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The offset must lie before the end of the value; next receives the start of the following
// character.
std::uint32_t decode_at(TextView v, std::uint32_t offset, std::uint32_t* next) {
  std::size_t n = 1;
  const std::uint32_t c = utf8_decode(reinterpret_cast<const unsigned char*>(v.text) + offset, v.length - offset, &n);
  *next = offset + static_cast<std::uint32_t>(n);
  return c;
}

std::uint32_t decode_before(TextView v, std::uint32_t offset, std::uint32_t* start) {
  *start = previous_char(v, offset);
  std::uint32_t next = 0;
  return decode_at(v, *start, &next);
}

}  // namespace

bool is_word_character(std::uint32_t c) {
  if (c < 128) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  // Beyond ASCII everything but white space counts as part of a word, punctuation included.
  return !is_white(c);
}

// Skips one byte and then any continuation bytes: in "aé", offset 1 leads to 3. At the end it
// stays there.
std::uint32_t next_char(TextView v, std::uint32_t offset) {
  if (offset >= v.length) return v.length;
  ++offset;
  while (offset < v.length && (static_cast<unsigned char>(v.text[offset]) & 0xC0) == 0x80) ++offset;
  return offset;
}

// The mirror of next_char: in "aé", offset 3 leads back to 1.
std::uint32_t previous_char(TextView v, std::uint32_t offset) {
  if (offset == 0) return 0;
  if (offset > v.length) offset = v.length;
  --offset;
  while (offset > 0 && (static_cast<unsigned char>(v.text[offset]) & 0xC0) == 0x80) --offset;
  return offset;
}

// Passes the rest of the word, then the gap after it: in "foo, bar", offset 1 leads to 5.
std::uint32_t next_word_boundary(TextView v, std::uint32_t offset) {
  std::uint32_t next = offset;
  while (offset < v.length && is_word_character(decode_at(v, offset, &next))) offset = next;
  while (offset < v.length && !is_word_character(decode_at(v, offset, &next))) offset = next;
  return offset;
}

// Passes the gap first, then the word before it: in "foo, bar", offset 5 leads to 0.
std::uint32_t previous_word_start(TextView v, std::uint32_t offset) {
  std::uint32_t start = offset;
  while (offset > 0 && !is_word_character(decode_before(v, offset, &start))) offset = start;
  while (offset > 0 && is_word_character(decode_before(v, offset, &start))) offset = start;
  return offset;
}

}  // namespace tui
