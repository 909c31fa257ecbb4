#pragma once
// Declaration blocks: "name: value !important" pairs, with shorthands expanded
// into longhand declarations.
#include <cstddef>
#include <cstdint>

#include "css/tokenizer.hpp"
#include "css/values.hpp"

namespace tui {

struct style_sheet;

struct declaration {
  int16_t property = -1;
  uint8_t important = 0;
  uint32_t name = 0;  // atom: custom property name (132), shorthand name (133), else 0
  css_value value;
};

inline constexpr uint32_t MAX_DECLARATIONS = 32768;

// A growable heap array; a parsed list is copied into the sheet's arena.
struct declaration_list {
  declaration* items = nullptr;
  uint16_t count = 0;
  uint16_t capacity = 0;
  bool failed = false;  // an append could not grow the list
  declaration_list() = default;
  declaration_list(const declaration_list&) = delete;
  declaration_list& operator=(const declaration_list&) = delete;
  ~declaration_list();
};

bool declaration_push(declaration_list& list, int property, uint32_t name, const css_value& value);
// Arena copy of the list; count out. Null only when the arena is exhausted.
const declaration* declarations_copy(style_sheet& sheet, const declaration_list& list, uint16_t& count);

bool parse_declaration_block(style_sheet& sheet, declaration_list& list, const char* text, size_t length);
bool parse_declaration(style_sheet& sheet, declaration_list& list, const char* text, size_t length,
                       bool& important);

struct shorthand_entry {
  const char* name;
  uint8_t count;
  int16_t longhands[9];
};
const shorthand_entry* shorthand_lookup(const char* name, size_t length);

// known: the name is a shorthand the expander handles; returns whether it expanded.
bool expand_shorthand(style_sheet& sheet, declaration_list& list, const char* name, size_t name_length,
                      const token_list& tokens, const char* raw, size_t raw_length);

// Status 0, or CSS_OUT_OF_MEMORY.
int parse_inline_style(style_sheet& sheet, const char* text, size_t length, const declaration*& out,
                       uint16_t& count);
bool expand_pending_shorthand(style_sheet& sheet, const char* shorthand, size_t shorthand_length,
                              const char* text, size_t length, const declaration*& out, uint16_t& count);

// Per-property value parsing (vocabulary and basic/compound forms).
bool parse_property_value(style_sheet& sheet, int property, const token_list& list, const char* raw,
                          size_t raw_length, css_value& out);
bool reparse_property_value(style_sheet& sheet, int property, const char* text, size_t length,
                            css_value& out);

}  // namespace tui
