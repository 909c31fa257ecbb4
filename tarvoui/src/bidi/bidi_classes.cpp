// Class and bracket look-ups over the generated tables, and the quick direction tests on UTF-8.
#include <algorithm>
#include <cstring>

#include "bidi/bidi.hpp"
#include "bidi/bidi_tables.hpp"
#include "text/utf8.hpp"

namespace tui {

std::uint8_t bidi_class(std::uint32_t code_point) {
  // Values beyond the Unicode range skip the search and count as left-to-right.
  if (code_point > 0x10FFFF) return BIDI_L;
  // Table entries pack a range start above a class byte. Filling the low byte with 0xFF puts the
  // key after any entry starting at this code point: for 0x41 the key is 0x41FF, below 0x4200, so
  // the entry before the search result is the covering range.
  const std::uint32_t key = code_point << 8 | 0xFF;
  const std::uint32_t* end = BIDI_CLASS_RANGES + BIDI_CLASS_RANGE_COUNT;
  const std::uint32_t* it = std::upper_bound(BIDI_CLASS_RANGES, end, key);
  return it == BIDI_CLASS_RANGES ? std::uint8_t{BIDI_L} : static_cast<std::uint8_t>(it[-1] & 0xFF);
}

// The binary search needs the pairs sorted by their opening bracket. lower_bound may land on a
// later pair, hence the equality test.
std::uint32_t bidi_closing_bracket(std::uint32_t code_point) {
  const BidiBracketPair* end = BIDI_BRACKET_PAIRS + BIDI_BRACKET_PAIR_COUNT;
  const BidiBracketPair* it = std::lower_bound(
      BIDI_BRACKET_PAIRS, end, code_point, [](const BidiBracketPair& p, std::uint32_t c) { return p.open < c; });
  return it != end && it->open == code_point ? it->close : 0;
}

// Searches linearly, because the order the table keeps is by opening bracket, not closing.
std::uint32_t bidi_opening_bracket(std::uint32_t code_point) {
  for (std::uint32_t i = 0; i < BIDI_BRACKET_PAIR_COUNT; ++i) {
    if (BIDI_BRACKET_PAIRS[i].close == code_point) return BIDI_BRACKET_PAIRS[i].open;
  }
  return 0;
}

// Depth counts open isolates, whose content is ignored: RLI R PDI L gives 0 from the final L. A
// PDI with no open isolate is skipped, which keeps depth from wrapping below zero.
int first_strong(const std::uint8_t* classes, std::size_t start, std::size_t end) {
  std::size_t depth = 0;
  for (std::size_t i = start; i < end; ++i) {
    const std::uint8_t c = classes[i];
    if (c == BIDI_LRI || c == BIDI_RLI || c == BIDI_FSI) {
      ++depth;
    } else if (c == BIDI_PDI) {
      if (depth) --depth;
    } else if (depth == 0) {
      if (c == BIDI_L) return 0;
      if (c == BIDI_R || c == BIDI_AL) return 1;
    }
  }
  return -1;
}

int text_direction(const char* text, std::size_t length) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  std::size_t depth = 0;
  for (std::size_t i = 0; i < length;) {
    // Setting bit 0x20 folds ASCII case, so one range test finds Latin letters without decoding.
    // Bytes from 0x80 up keep their high bit and cannot match.
    if (depth == 0 && ((p[i] | 0x20) >= 'a' && (p[i] | 0x20) <= 'z')) return 1;
    std::size_t n = 1;
    const std::uint8_t c = bidi_class(utf8_decode(p + i, length - i, &n));
    i += n;
    if (c == BIDI_LRI || c == BIDI_RLI || c == BIDI_FSI) {
      ++depth;
    } else if (c == BIDI_PDI) {
      if (depth) --depth;
    } else if (depth == 0) {
      // The codes differ from first_strong: here 1 is left-to-right, 2 is right-to-left and 0 is
      // undecided.
      if (c == BIDI_L) return 1;
      if (c == BIDI_R || c == BIDI_AL) return 2;
    }
  }
  return 0;
}

bool has_rtl(const char* text, std::size_t length) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  for (std::size_t i = 0; i < length;) {
    // Eight ASCII bytes at a time: the common case has nothing to decode.
    if (length - i >= 8) {
      std::uint64_t word;
      std::memcpy(&word, p + i, 8);
      // The mask picks the top bit of each byte, so zero means eight ASCII bytes. Reading through
      // memcpy avoids an unaligned access.
      if ((word & 0x8080808080808080ull) == 0) {
        i += 8;
        continue;
      }
    }
    // Lead byte 0xD5 ends at U+057F and 0xD6 starts at U+0580. Continuation bytes are below the
    // limit too, so a skipped character is passed byte by byte.
    if (p[i] <= 0xD5) {  // below U+0580 nothing is right-to-left
      ++i;
      continue;
    }
    std::size_t n = 1;
    const std::uint8_t c = bidi_class(utf8_decode(p + i, length - i, &n));
    i += n;
    // The range test relies on the four isolate classes being consecutive in the enum, from LRI to
    // PDI.
    if (c == BIDI_R || c == BIDI_AL || c == BIDI_AN || (c >= BIDI_LRI && c <= BIDI_PDI)) return true;
  }
  return false;
}

}  // namespace tui
