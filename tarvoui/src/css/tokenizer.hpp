#pragma once
// Tokens of the CSS dialect: a value text becomes a flat list of tokens that
// point into the text (nothing is copied or decoded).
#include <cstddef>
#include <cstdint>

namespace tui {

enum CssTokenKind : uint32_t {
  TOK_END = 0,
  TOK_WHITESPACE = 1,
  TOK_IDENT = 2,
  TOK_FUNCTION = 3,
  TOK_AT_KEYWORD = 4,
  TOK_HASH = 5,
  TOK_STRING = 6,
  TOK_NUMBER = 7,
  TOK_PERCENTAGE = 8,
  TOK_DIMENSION = 9,
  TOK_COLON = 10,
  TOK_SEMICOLON = 11,
  TOK_COMMA = 12,
  TOK_OPEN_PAREN = 13,
  TOK_CLOSE_PAREN = 14,
  TOK_OPEN_BRACE = 15,
  TOK_CLOSE_BRACE = 16,
  TOK_OPEN_BRACKET = 17,
  TOK_CLOSE_BRACKET = 18,
  TOK_DELIM = 19,
};

// Plain data on purpose: token lists are made per declaration and must cost nothing to
// construct; next_token fills every field.
struct CssToken {
  uint32_t kind;
  const char* text;  // ident/function/at-keyword/hash name, string inside, unit
  uint32_t text_length;
  float number;
  char delim;  // delim byte; '#' for a hash; 0 for a rejected number
  const char* source;
  uint32_t source_length;
};

struct CssCursor {
  const char* text = nullptr;
  size_t length = 0;
  size_t position = 0;
};

inline constexpr int MAX_TOKENS = 128;

struct TokenList {
  CssToken tokens[MAX_TOKENS];
  int count = 0;
  bool uses_var = false;
};

// Reads one token after any comments; kind TOK_END at the end of the text.
// A number whose value is not a finite 32-bit float becomes a delim token with
// byte 0 spanning the whole number, which no value parser accepts.
void next_token(CssCursor& cursor, CssToken& token);
void next_token_nonspace(CssCursor& cursor, CssToken& token);

// False when the text holds more than MAX_TOKENS tokens other than white space.
bool tokenize_value(const char* text, size_t length, TokenList& list);

// Value of the number at the start of the text; consumed is 0 when the text
// does not start with a number or the number is not a finite float.
float parse_number(const char* text, size_t length, size_t& consumed);

bool is_ident_start(const char* text, size_t length, size_t pos);
bool is_name_char(unsigned char c);

inline bool is_delim(const CssToken& token, char c) { return token.kind == TOK_DELIM && token.delim == c; }

}  // namespace tui
