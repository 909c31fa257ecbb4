#pragma once
// Compiled selectors: each complex selector is an array of compounds, the
// subject (rightmost) first, each holding its relation to the compound on its left.
#include <cstddef>
#include <cstdint>

#include "atoms/atom.hpp"

namespace tui {

struct StyleSheet;

enum Combinator : uint8_t {
  COMB_NONE = 0, COMB_DESCENDANT = 1, COMB_CHILD = 2, COMB_NEXT_SIBLING = 3, COMB_SUBSEQUENT = 4,
};

enum PseudoClassBit : uint16_t {
  PC_HOVER = 1, PC_ACTIVE = 2, PC_FOCUS = 4, PC_DISABLED = 8, PC_ROOT = 16, PC_CHECKED = 32,
  PC_FIRST_CHILD = 64, PC_LAST_CHILD = 128, PC_EMPTY = 256, PC_FIRST_OF_TYPE = 512,
  PC_LAST_OF_TYPE = 1024, PC_FOCUS_WITHIN = 2048, PC_ENABLED = 4096,
};

enum PseudoElement : uint8_t {
  PE_NONE = 0, PE_BEFORE = 1, PE_AFTER = 2, PE_PLACEHOLDER = 3, PE_MARKER = 4, PE_SELECTION = 5,
  PE_INACTIVE_SELECTION = 6,
};

struct AttributeTest {
  Atom name = 0;
  Atom value = 0;
  uint8_t op = 0;  // 0 presence, or '=', '~', '|', '^', '$', '*'
  uint8_t case_insensitive = 0;
};

inline constexpr int MAX_CLASSES = 8;
inline constexpr int MAX_ATTRIBUTE_TESTS = 8;
inline constexpr int MAX_NOT = 4;
inline constexpr int MAX_IS = 8;
inline constexpr int MAX_HAS = 4;
inline constexpr int MAX_COMPOUNDS = 16;
inline constexpr int MAX_SELECTORS = 32;

// Plain data so that the parser's local arrays cost nothing; compiled compounds are made
// from a value-initialised selector{}.
struct Selector {
  Atom tag;
  Atom id;
  const Atom* classes;
  uint8_t class_count;
  uint16_t pseudo_classes;
  uint8_t combinator;
  const AttributeTest* attributes;
  uint8_t attribute_count;
  uint8_t nth;
  uint8_t nth_kind;  // 0 nth-child, 1 nth-last-child, 2 nth-of-type, 3 nth-last-of-type
  int16_t nth_a, nth_b;
  const Selector* not_list;
  uint8_t not_count;
  const Selector* is_list;
  uint8_t is_count;
  const Selector* has_list;
  uint8_t has_count;
};

struct ComplexSelector {
  const Selector* compounds = nullptr;
  uint8_t compound_count = 0;
  uint8_t pseudo_element = PE_NONE;
  uint32_t specificity = 0;
};

// Null when the list is invalid or has more than MAX_SELECTORS entries.
const ComplexSelector* parse_selector_list(StyleSheet& sheet, const char* text, size_t length,
                                            uint16_t& count);

uint16_t pseudo_class_bit(const char* name, size_t length);
// An+B; false when the text is not a valid or representable An+B.
bool parse_nth(const char* text, size_t length, int16_t& step, int16_t& offset);

}  // namespace tui
