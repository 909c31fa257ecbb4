/*
 * Splits CSS text into tokens that point back into the caller's buffer, so that buffer must
 * outlive them. next_token does the work from the cursor's position: it drops comments, resets the
 * token, picks a branch by the first byte and moves the cursor past what it took. tokenize_value
 * repeats this through next_token_nonspace to fill a fixed list, while parse_number can also be
 * called directly on text that begins with a number.
 */
#include "css/tokenizer.hpp"

#include <charconv>
#include <cmath>

namespace tui {

namespace {

bool is_space(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }
bool is_letter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Looks up to two bytes ahead, so that "-.5" counts as a number while a lone "-", "+" or "." does
// not.
bool number_starts(const char* text, size_t length, size_t pos) {
  if (pos >= length) return false;
  unsigned char c = text[pos];
  if (is_digit(c)) return true;
  if (c == '.') return pos + 1 < length && is_digit(text[pos + 1]);
  if (c == '+' || c == '-') {
    if (pos + 1 < length && is_digit(text[pos + 1])) return true;
    return pos + 2 < length && text[pos + 1] == '.' && is_digit(text[pos + 2]);
  }
  return false;
}

size_t skip_name(const char* text, size_t length, size_t pos) {
  while (pos < length && is_name_char(static_cast<unsigned char>(text[pos]))) ++pos;
  return pos;
}

}  // namespace

// Bytes from 0x80 up count as name characters, which keeps a multi-byte UTF-8 letter in one piece
// without decoding it.
bool is_name_char(unsigned char c) { return is_letter(c) || is_digit(c) || c == '_' || c == '-' || c >= 0x80; }

// A hyphen needs a second look: "-x" and "--x" start a name, "-5" does not.
bool is_ident_start(const char* text, size_t length, size_t pos) {
  if (pos >= length) return false;
  unsigned char c = text[pos];
  if (is_letter(c) || c == '_' || c >= 0x80) return true;
  if (c == '-' && pos + 1 < length) {
    unsigned char d = text[pos + 1];
    return is_letter(d) || d == '_' || d == '-' || d >= 0x80;
  }
  return false;
}

float parse_number(const char* text, size_t length, size_t& consumed) {
  consumed = 0;
  size_t p = 0;
  bool negative = false;
  if (p < length && (text[p] == '+' || text[p] == '-')) {
    negative = text[p] == '-';
    ++p;
  }
  const size_t digits_start = p;
  while (p < length && is_digit(text[p])) ++p;
  bool any_digit = p > digits_start;
  // The dot is taken only with a digit after it: "1.5" is read whole, but "1." gives 1 and leaves
  // the dot unread.
  if (p + 1 < length && text[p] == '.' && is_digit(text[p + 1])) {
    ++p;
    while (p < length && is_digit(text[p])) ++p;
    any_digit = true;
  }
  if (!any_digit) return 0;
  bool negative_exponent = false;
  if (p < length && (text[p] == 'e' || text[p] == 'E')) {
    size_t q = p + 1;
    if (q < length && (text[q] == '+' || text[q] == '-')) {
      negative_exponent = text[q] == '-';
      ++q;
    }
    // The exponent counts only if it has a digit: "1e3" is consumed whole and gives 1000, while
    // "10em" stops after "10".
    if (q < length && is_digit(text[q])) {
      while (q < length && is_digit(text[q])) ++q;
      p = q;
    } else {
      negative_exponent = false;  // "10em": the e belongs to the unit
    }
  }
  double value = 0;
  // from_chars does not accept a leading plus, so parsing starts after the sign, which is applied
  // further down.
  auto [end, ec] = std::from_chars(text + digits_start, text + p, value, std::chars_format::general);
  // Overflow and underflow both report out of range, and the exponent's sign tells them apart:
  // "1e400" is refused with consumed left at 0, "1e-400" is accepted as zero.
  if (ec == std::errc::result_out_of_range) {
    if (!negative_exponent) return 0;  // too large: not a finite number
    value = 0;
  } else if (ec != std::errc() || end != text + p) {
    return 0;
  }
  float result = static_cast<float>(negative ? -value : value);
  // 1e39 fits a double but not a float, so the check has to follow the narrowing.
  if (!std::isfinite(result)) return 0;
  consumed = p;
  return result;
}

void next_token(CssCursor& cur, CssToken& tok) {
  const char* s = cur.text;
  const size_t n = cur.length;
  size_t p = cur.position;
  while (p + 1 < n && s[p] == '/' && s[p + 1] == '*') {
    size_t q = p + 2;
    while (q + 1 < n && !(s[q] == '*' && s[q + 1] == '/')) ++q;
    // An unclosed comment swallows the rest of the text, and the token becomes TOK_END.
    p = q + 1 < n ? q + 2 : n;
  }
  tok = CssToken{};
  tok.source = s + p;
  if (p >= n) {
    cur.position = n;
    tok.source = s + n;
    return;
  }
  const size_t start = p;
  const unsigned char c = s[p];
  auto finish = [&](uint32_t kind, size_t end) {
    tok.kind = kind;
    tok.source_length = static_cast<uint32_t>(end - start);
    cur.position = end;
  };
  if (is_space(c)) {
    while (p < n && is_space(s[p])) ++p;
    finish(TOK_WHITESPACE, p);
    return;
  }
  if (c == '"' || c == '\'') {
    size_t q = p + 1;
    // A raw newline ends an unclosed string and stays unread for the next token. A backslash takes
    // the following byte along, so an escaped quote does not close the string; the backslash
    // itself stays in the token text.
    while (q < n && s[q] != static_cast<char>(c) && s[q] != '\n') {
      if (s[q] == '\\' && q + 1 < n) ++q;
      ++q;
    }
    if (q > n) q = n;
    tok.text = s + p + 1;
    tok.text_length = static_cast<uint32_t>(q - p - 1);
    finish(TOK_STRING, q < n && s[q] == static_cast<char>(c) ? q + 1 : q);
    return;
  }
  if (c == '#') {
    size_t q = skip_name(s, n, p + 1);
    if (q > p + 1) {
      tok.text = s + p + 1;
      tok.text_length = static_cast<uint32_t>(q - p - 1);
      tok.delim = '#';
      finish(TOK_HASH, q);
    } else {
      tok.delim = '#';
      finish(TOK_DELIM, p + 1);
    }
    return;
  }
  if (c == '@' && is_ident_start(s, n, p + 1)) {
    size_t q = skip_name(s, n, p + 1);
    tok.text = s + p + 1;
    tok.text_length = static_cast<uint32_t>(q - p - 1);
    finish(TOK_AT_KEYWORD, q);
    return;
  }
  if (number_starts(s, n, p)) {
    size_t used = 0;
    tok.number = parse_number(s + p, n - p, used);
    bool rejected = used == 0;
    if (rejected) {
      // Span the would-be number so that the token is one unusable piece.
      size_t q = p + 1;
      while (q < n && (is_digit(s[q]) || s[q] == '.' || s[q] == 'e' || s[q] == 'E' ||
                       ((s[q] == '+' || s[q] == '-') && (s[q - 1] == 'e' || s[q - 1] == 'E'))))
        ++q;
      used = q - p;
    }
    size_t q = p + used;
    uint32_t kind = TOK_NUMBER;
    if (q < n && s[q] == '%') {
      ++q;
      kind = TOK_PERCENTAGE;
    } else if (is_ident_start(s, n, q)) {
      size_t u = skip_name(s, n, q);
      tok.text = s + q;
      tok.text_length = static_cast<uint32_t>(u - q);
      q = u;
      kind = TOK_DIMENSION;
    }
    // Comes after the unit has been read, so "1e400px" turns into one delim token whose source
    // spans all seven bytes.
    if (rejected) {
      tok = CssToken{};
      tok.source = s + start;
      tok.delim = 0;
      kind = TOK_DELIM;
    }
    finish(kind, q);
    return;
  }
  if (is_ident_start(s, n, p)) {
    size_t q = skip_name(s, n, p);
    tok.text = s + p;
    tok.text_length = static_cast<uint32_t>(q - p);
    // The parenthesis is part of the source but not of the name: "rgb(" has text length 3 and
    // source length 4, and no TOK_OPEN_PAREN follows for it.
    if (q < n && s[q] == '(')
      finish(TOK_FUNCTION, q + 1);
    else
      finish(TOK_IDENT, q);
    return;
  }
  uint32_t kind = TOK_DELIM;
  switch (c) {
    case '(': kind = TOK_OPEN_PAREN; break;
    case ')': kind = TOK_CLOSE_PAREN; break;
    case ',': kind = TOK_COMMA; break;
    case ':': kind = TOK_COLON; break;
    case ';': kind = TOK_SEMICOLON; break;
    case '[': kind = TOK_OPEN_BRACKET; break;
    case ']': kind = TOK_CLOSE_BRACKET; break;
    case '{': kind = TOK_OPEN_BRACE; break;
    case '}': kind = TOK_CLOSE_BRACE; break;
    default: tok.delim = static_cast<char>(c); break;
  }
  finish(kind, p + 1);
}

void next_token_nonspace(CssCursor& cur, CssToken& tok) {
  do {
    next_token(cur, tok);
  } while (tok.kind == TOK_WHITESPACE);
}

bool tokenize_value(const char* text, size_t length, TokenList& list) {
  CssCursor cur{text, length, 0};
  list.count = 0;
  list.uses_var = false;
  CssToken tok;
  for (;;) {
    next_token_nonspace(cur, tok);
    if (tok.kind == TOK_END) return true;
    // Tested after the end check, so exactly 128 tokens still succeed; one more returns false with
    // the first 128 left in the list.
    if (list.count >= MAX_TOKENS) return false;
    if (tok.kind == TOK_FUNCTION && tok.text_length == 3 && tok.text[0] == 'v' && tok.text[1] == 'a' &&
        tok.text[2] == 'r')
      list.uses_var = true;
    list.tokens[list.count++] = tok;
  }
}

}  // namespace tui
