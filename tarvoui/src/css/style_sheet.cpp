// Style-sheet lifetime and the top-level rule scanner.
#include "css/style_sheet.hpp"

#include <cstring>

#include "memory/memory.hpp"
#include "status/error.hpp"
#include "css/ascii.hpp"
#include "css/sheet_alloc.hpp"

namespace tui {

namespace {

// Turns CSS text into rules held by a StyleSheet and manages that sheet's storage. css() runs
// parse_rules, which splits text into prelude and block, sends plain rules through style_rule to
// append_rule, and calls itself for @media and @supports. Rules sit in a growing heap array, while
// what the sheet_ helpers allocate lives in the arena. A false return means out of memory and
// stops the parse; malformed rules are skipped. style_sheet_init must come first.
constexpr uint32_t kInitialRules = 32;
// Bounds the recursion in parse_rules; an @supports block met at depth 4 or more is skipped whole.
constexpr int kMaxSupportsDepth = 4;

void drop_rule_index(StyleSheet& sheet) {
  if (sheet.rule_index && sheet.free_rule_index) sheet.free_rule_index(sheet.rule_index);
  sheet.rule_index = nullptr;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

size_t skip_space_and_comments(const char* text, size_t length, size_t pos) {
  for (;;) {
    while (pos < length && is_space(text[pos])) ++pos;
    if (pos + 1 < length && text[pos] == '/' && text[pos + 1] == '*') {
      size_t q = pos + 2;
      while (q + 1 < length && !(text[q] == '*' && text[q + 1] == '/')) ++q;
      // An unclosed comment swallows the rest of the text.
      pos = q + 1 < length ? q + 2 : length;
      continue;
    }
    return pos;
  }
}

bool append_rule(StyleSheet& sheet, const CssRule& rule) {
  if (sheet.rule_count == sheet.rule_capacity) {
    // Grows 32, 64, 128 and so on. Pointer and capacity change only after success, so a failure
    // leaves the existing rules in place.
    const uint32_t cap = sheet.rule_capacity ? sheet.rule_capacity * 2 : kInitialRules;
    void* grown = mem_realloc(sheet.rules, sizeof(CssRule) * cap);
    if (!grown) return false;
    sheet.rules = static_cast<CssRule*>(grown);
    sheet.rule_capacity = cap;
  }
  sheet.rules[sheet.rule_count++] = rule;
  return true;
}

bool style_rule(StyleSheet& sheet, const char* prelude, size_t prelude_n, const char* block, size_t block_n,
                const MediaCondition* media) {
  uint16_t count = 0;
  const ComplexSelector* selectors = parse_selector_list(sheet, prelude, prelude_n, count);
  // Null without the memory flag means a bad selector: the rule is dropped and parsing goes on.
  if (!selectors) return !sheet.out_of_memory;
  DeclarationList list;
  if (!parse_declaration_block(sheet, list, block, block_n)) return false;
  CssRule rule;
  rule.selectors = selectors;
  rule.selector_count = count;
  rule.declarations = declarations_copy(sheet, list, rule.declaration_count);
  if (!rule.declarations) return false;
  // Keeps counting across css() calls until a reset, so rules from later text rank later.
  rule.order = sheet.next_order++;
  rule.media = media;
  return append_rule(sheet, rule);
}

bool starts_with(const char* text, size_t length, const char* prefix) {
  const size_t k = std::strlen(prefix);
  return length >= k && std::memcmp(text, prefix, k) == 0;
}

}  // namespace

void* sheet_calloc(StyleSheet& sheet, size_t size, size_t alignment) {
  void* p = arena_calloc(&sheet.arena, size, alignment);
  // The flag stays set until the next css() call, reset or re-initialisation, so parsers can just
  // return and let the caller notice.
  if (!p) sheet.out_of_memory = true;
  return p;
}

const char* sheet_strdup(StyleSheet& sheet, const char* text, size_t length) {
  const char* p = arena_strdup(&sheet.arena, text, length);
  if (!p) sheet.out_of_memory = true;
  return p;
}

uint32_t sheet_atom(StyleSheet& sheet, const char* text, size_t length) {
  // Zero is returned for empty text as well as for failure; only the flag tells them apart.
  if (length == 0) return 0;
  const Atom a = atom(sheet.atoms, text, length);
  if (!a) sheet.out_of_memory = true;
  return a;
}

uint32_t sheet_atom_lower(StyleSheet& sheet, const char* text, size_t length) {
  if (length == 0) return 0;
  const Atom a = atom_lower(sheet.atoms, text, length);
  if (!a) sheet.out_of_memory = true;
  return a;
}

void style_sheet_init(StyleSheet& sheet, AtomTable* atoms) {
  // Overwrites without freeing, so a sheet in use must go through style_sheet_free first.
  sheet = StyleSheet{};
  arena_init(&sheet.arena, 0);
  sheet.atoms = atoms;
}

void style_sheet_free(StyleSheet& sheet) {
  drop_rule_index(sheet);
  mem_free(sheet.rules);
  mem_free(sheet.keyframes);
  arena_free(&sheet.arena);
  // The atom table is borrowed: it is not freed and stays attached to the blank sheet.
  AtomTable* atoms = sheet.atoms;
  sheet = StyleSheet{};
  sheet.atoms = atoms;
}

void style_sheet_reset(StyleSheet& sheet) {
  drop_rule_index(sheet);
  // The arrays keep their capacity for reuse, but their entries point into the arena emptied
  // below, so the counts must drop to zero.
  sheet.rule_count = 0;
  sheet.keyframes_count = 0;
  sheet.face_count = 0;
  sheet.flags = 0;
  sheet.has_count = 0;
  sheet.data_attribute_count = 0;
  sheet.next_order = 0;
  sheet.out_of_memory = false;
  arena_reset(&sheet.arena);
}

// open is the index of the '{'. Strings and comments are stepped over so their braces don't count:
// in a{b:"}"} with open 1 the result is 7. An unclosed block yields length.
size_t block_end(const char* text, size_t length, size_t open) {
  int depth = 0;
  for (size_t p = open; p < length; ++p) {
    const char c = text[p];
    if (c == '"' || c == '\'') {
      size_t q = p + 1;
      while (q < length && text[q] != c) {
        if (text[q] == '\\') ++q;
        ++q;
      }
      p = q < length ? q : length;
      continue;
    }
    if (c == '/' && p + 1 < length && text[p + 1] == '*') {
      size_t q = p + 2;
      while (q + 1 < length && !(text[q] == '*' && text[q + 1] == '/')) ++q;
      // Stops on the closing slash; the loop's own ++p steps past it.
      p = q + 1 < length ? q + 1 : length;
      continue;
    }
    if (c == '{') ++depth;
    else if (c == '}' && --depth == 0) return p;
  }
  return length;
}

bool parse_rules(StyleSheet& sheet, const char* text, size_t length, const MediaCondition* media, int depth) {
  size_t p = 0;
  while (p < length) {
    p = skip_space_and_comments(text, length, p);
    if (p >= length) break;
    size_t q = p;
    while (q < length && text[q] != '{' && text[q] != ';') ++q;
    if (q >= length) break;
    // Statements without a block, such as @import, are skipped.
    if (text[q] == ';') {
      p = q + 1;
      continue;
    }
    const char* prelude = text + p;
    size_t prelude_n = q - p;
    css_ascii::trim(prelude, prelude_n);
    const size_t close = block_end(text, length, q);
    const char* block = text + q + 1;
    // Gives 0 both for "{}" and for a '{' that ends the text.
    const size_t block_n = (close > q + 1 ? close : q + 1) - (q + 1);
    // Moved on before the dispatch, so each continue below skips the whole block.
    p = close < length ? close + 1 : length;
    if (prelude_n == 0) continue;
    bool ok = true;
    if (prelude[0] != '@') {
      ok = style_rule(sheet, prelude, prelude_n, block, block_n, media);
    } else if (starts_with(prelude, prelude_n, "@keyframes") && prelude_n > 10) {
      ok = parse_keyframes(sheet, prelude + 10, prelude_n - 10, block, block_n);
    } else if (starts_with(prelude, prelude_n, "@media")) {
      if (media) continue;  // no nesting of @media
      const MediaCondition* m = parse_media_condition(sheet, prelude + 6, prelude_n - 6);
      if (!m) return false;
      sheet.flags |= SHEET_MEDIA;
      ok = parse_rules(sheet, block, block_n, m, depth + 1);
    } else if (prelude_n == 10 && starts_with(prelude, prelude_n, "@font-face")) {
      parse_font_face(sheet, block, block_n);
    } else if (starts_with(prelude, prelude_n, "@supports") && depth < kMaxSupportsDepth) {
      size_t pos = 0;
      if (supports_condition(sheet, prelude + 9, prelude_n - 9, pos))
        ok = parse_rules(sheet, block, block_n, media, depth + 1);
    }
    // Also catches memory failures in calls whose result is not checked, such as parse_font_face.
    if (!ok || sheet.out_of_memory) return false;
  }
  return true;
}

int css(StyleSheet& sheet, const char* text, size_t length) {
  // Text is added to the rules already there, so an index built before would be out of date.
  drop_rule_index(sheet);
  sheet.out_of_memory = false;
  if (!parse_rules(sheet, text, length, nullptr, 0) || sheet.out_of_memory) {
    set_error("css: out of memory");
    return CSS_OUT_OF_MEMORY;
  }
  return CSS_OK;
}

}  // namespace tui
