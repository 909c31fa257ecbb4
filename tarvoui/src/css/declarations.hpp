#pragma once
// Declaration blocks: "name: value !important" pairs, with shorthands expanded
// into longhand declarations.
#include <cstddef>
#include <cstdint>

#include "css/tokenizer.hpp"
#include "css/values.hpp"

namespace tui {

struct StyleSheet;

struct Declaration {
  int16_t property = -1;
  bool important = false;
  uint32_t name = 0;  // atom: custom property name (132), shorthand name (133), else 0
  CssValue value;
};

inline constexpr uint32_t MAX_DECLARATIONS = 32768;

// A growable heap array; a parsed list is copied into the sheet's arena.
struct DeclarationList {
  Declaration* items = nullptr;
  uint16_t count = 0;
  uint16_t capacity = 0;
  bool failed = false;  // an append could not grow the list
  DeclarationList() = default;
  DeclarationList(const DeclarationList&) = delete;
  DeclarationList& operator=(const DeclarationList&) = delete;
  ~DeclarationList();
};

bool declaration_push(DeclarationList& list, int property, uint32_t name, const CssValue& value);
// Arena copy of the list; count out. Null only when the arena is exhausted.
const Declaration* declarations_copy(StyleSheet& sheet, const DeclarationList& list, uint16_t& count);

bool parse_declaration_block(StyleSheet& sheet, DeclarationList& list, const char* text, size_t length);
bool parse_declaration(StyleSheet& sheet, DeclarationList& list, const char* text, size_t length,
                       bool& important);

struct ShorthandEntry {
  const char* name;
  uint8_t count;
  int16_t longhands[9];
};
const ShorthandEntry* shorthand_lookup(const char* name, size_t length);

// known: the name is a shorthand the expander handles; returns whether it expanded.
bool expand_shorthand(StyleSheet& sheet, DeclarationList& list, const char* name, size_t name_length,
                      const TokenList& tokens, const char* raw, size_t raw_length);

// Status 0, or CSS_OUT_OF_MEMORY.
int parse_inline_style(StyleSheet& sheet, const char* text, size_t length, const Declaration*& out,
                       uint16_t& count);
bool expand_pending_shorthand(StyleSheet& sheet, const char* shorthand, size_t shorthand_length,
                              const char* text, size_t length, const Declaration*& out, uint16_t& count);

// Per-property value parsing (vocabulary and basic/compound forms).
bool parse_property_value(StyleSheet& sheet, int property, const TokenList& list, const char* raw,
                          size_t raw_length, CssValue& out);
bool reparse_property_value(StyleSheet& sheet, int property, const char* text, size_t length,
                            CssValue& out);

}  // namespace tui
