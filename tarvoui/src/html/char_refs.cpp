/*
 * Decodes character references in text and streams the result to a sink. Plain runs are passed on
 * in one piece up to the next ampersand, where the matcher either yields a code point, sent as
 * UTF-8, or rejects the reference. A rejected ampersand is kept literally, so malformed input is
 * never an error; only a sink that returns false stops the work.
 */
#include "html/char_refs.hpp"

#include <cstring>

#include "text/name_table.hpp"
#include "text/utf8.hpp"

namespace tui {
namespace {

constexpr NameEntry NAMED_REFERENCES[] = {
    {"amp", 38}, {"apos", 39}, {"gt", 62}, {"lt", 60}, {"nbsp", 160}, {"quot", 34},
};
constexpr std::size_t MAX_NAMED_REFERENCE = 9;
constexpr std::uint32_t MAX_CODE_POINT = 0x10FFFF;

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The reference starting at text[0] == '&': its length and code point, or 0.
std::size_t match_reference(const char* text, std::size_t available, std::uint32_t* code_point) {
  // This also makes text[1] readable below.
  if (available < 3) return 0;
  std::size_t i = 1;
  if (text[i] == '#') {
    ++i;
    int base = 10;
    if (i < available && (text[i] == 'x' || text[i] == 'X')) {
      base = 16;
      ++i;
    }
    const std::size_t digits_start = i;
    std::uint32_t value = 0;
    bool too_big = false;
    while (i < available) {
      const int d = base == 16 ? hex_value(text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
      if (d < 0) break;
      // Once too big, the value is frozen while the remaining digits are still consumed. The limit
      // keeps the product within 32 bits: 0x10FFFF * 16 + 15 is 0x10FFFFFF.
      if (!too_big) {
        value = value * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(d);
        too_big = value > MAX_CODE_POINT;
      }
      ++i;
    }
    // At least one digit and a closing semicolon are required. "&#x41;" gives 4 * 16 + 1 = 65 with
    // i at 5, so the length returned is 6.
    if (i == digits_start || i >= available || text[i] != ';' || too_big) return 0;
    *code_point = value == 0 ? REPLACEMENT_CHARACTER : value;
    return i + 1;
  }
  while (i < available && i <= MAX_NAMED_REFERENCE && is_ascii_letter(text[i])) ++i;
  // Index 0 is the ampersand: for "&amp;" i stops at 4, so there are 3 letters and the length
  // returned is 5.
  const std::size_t letters = i - 1;
  if (letters == 0 || letters > MAX_NAMED_REFERENCE || i >= available || text[i] != ';') return 0;
  const std::int32_t code = name_table_lookup(NAMED_REFERENCES, sizeof NAMED_REFERENCES / sizeof NAMED_REFERENCES[0],
                                              text + 1, letters);
  if (code < 0) return 0;
  *code_point = static_cast<std::uint32_t>(code);
  return i + 1;
}

}  // namespace

bool decode_character_data(const char* text, std::size_t length, ByteSink sink, void* sink_data) {
  std::size_t i = 0;
  while (i < length) {
    const void* amp = std::memchr(text + i, '&', length - i);
    const std::size_t next = amp ? static_cast<std::size_t>(static_cast<const char*>(amp) - text) : length;
    // Adjacent ampersands leave no run between them, and the sink is not called with an empty one.
    if (next > i && !sink(sink_data, text + i, next - i)) return false;
    i = next;
    if (i >= length) break;
    std::uint32_t c = 0;
    const std::size_t consumed = match_reference(text + i, length - i, &c);
    unsigned char bytes[4];
    // A code point that utf8_encode turns into no bytes is treated like a failed match.
    const std::size_t n = consumed ? utf8_encode(c, bytes) : 0;
    if (n) {
      if (!sink(sink_data, reinterpret_cast<const char*>(bytes), n)) return false;
      i += consumed;
    } else {
      if (!sink(sink_data, "&", 1)) return false;  // not a reference: the text goes on as written
      // Only the ampersand is skipped, so what follows is scanned afresh: "&&amp;" becomes "&&".
      ++i;
    }
  }
  return true;
}

}  // namespace tui
