// Generated content ("content") and CSS string escapes.
#include "css/compound_values.hpp"
#include "css/sheet_alloc.hpp"
#include "css/vocabulary.hpp"
#include "text/utf8.hpp"

namespace tui {

namespace {

constexpr size_t kMaxContentBytes = 511;

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Output stops at the first piece that does not fit, and no terminator is added. A hex escape
// takes up to six digits and swallows one following blank, so "\41 B" becomes "AB".
size_t css_unescape(const char* text, size_t length, char* out, size_t capacity) {
  size_t w = 0;
  // A piece is written whole or not at all, so a full buffer never ends in half of an encoded
  // escape.
  auto put = [&](const char* bytes, size_t len) {
    if (w + len > capacity) return false;
    for (size_t k = 0; k < len; ++k) out[w++] = bytes[k];
    return true;
  };
  size_t i = 0;
  while (i < length) {
    if (text[i] != '\\') {
      if (!put(text + i, 1)) return w;
      ++i;
      continue;
    }
    if (i + 1 >= length) {  // a trailing backslash stays
      put(text + i, 1);
      return w;
    }
    // An escaped line break joins two source lines and produces no output.
    if (text[i + 1] == '\n') {
      i += 2;
      continue;
    }
    if (hex_value(text[i + 1]) >= 0) {
      uint32_t cp = 0;
      size_t j = i + 1;
      while (j < length && j - i - 1 < 6 && hex_value(text[j]) >= 0)
        cp = cp * 16 + static_cast<uint32_t>(hex_value(text[j++]));
      if (j < length && (text[j] == ' ' || text[j] == '\t' || text[j] == '\n')) ++j;
      // Zero, surrogates and values past the Unicode range have no valid encoding here. Six digits
      // reach at most 0xFFFFFF, so cp cannot overflow.
      if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = REPLACEMENT_CHARACTER;
      unsigned char buf[4];
      const size_t len = utf8_encode(cp, buf);
      if (!put(reinterpret_cast<const char*>(buf), len)) return w;
      i = j;
      continue;
    }
    // Any other escaped byte stands for itself. For a multi-byte character this copies the lead
    // byte, and the plain path copies the rest.
    if (!put(text + i + 1, 1)) return w;
    i += 2;
  }
  return w;
}

bool parse_content(StyleSheet& sheet, const TokenList& list, CssValue& out) {
  if (list.count == 1 && list.tokens[0].kind == TOK_IDENT) {
    const uint16_t k = token_keyword(list.tokens[0]);
    if (k != KW_NONE && k != KW_NORMAL) return false;
    out = make_keyword(k);
    return true;
  }
  char text[kMaxContentBytes];
  size_t used = 0;
  for (int i = 0; i < list.count; ++i) {
    const CssToken& t = list.tokens[i];
    if (t.kind != TOK_STRING) return false;
    // This limit counts the raw text, escapes included; the capacity passed below is what bounds
    // the actual writes.
    if (used + t.text_length > kMaxContentBytes) return false;
    used += css_unescape(t.text, t.text_length, text + used, kMaxContentBytes - used);
  }
  // Empty content gets atom 0 without asking the sheet, because a 0 from sheet_atom is treated as
  // failure.
  uint32_t a = 0;
  if (used > 0) {
    a = sheet_atom(sheet, text, used);
    if (!a) return false;
  }
  out = make_name(a);
  return true;
}

}  // namespace tui
