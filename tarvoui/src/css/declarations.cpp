// Splitting declaration blocks and single declarations.
#include "css/declarations.hpp"

#include <cstring>

#include "memory/memory.hpp"
#include "css/ascii.hpp"
#include "css/sheet_alloc.hpp"
#include "css/style_sheet.hpp"
#include "css/vocabulary.hpp"

namespace tui {

namespace {

constexpr size_t kMaxNameLength = 48;
// "!important" is itself 10 bytes long, so only a longer value can have anything in front of it.
constexpr size_t kImportantMinValue = 10;

}  // namespace

DeclarationList::~DeclarationList() { mem_free(items); }

// Capacity doubles from 16 to 32768, which still fits its 16-bit field. A failed growth keeps the
// old array for the destructor to free and sets failed, which callers check later. Growth may move
// the array, so pointers into items do not survive a push.
bool declaration_push(DeclarationList& list, int property, uint32_t name, const CssValue& value) {
  if (list.count == list.capacity) {
    if (list.capacity >= MAX_DECLARATIONS) {
      list.failed = true;
      return false;
    }
    const uint32_t cap = list.capacity == 0 ? 16u : list.capacity * 2u;
    void* grown = mem_realloc(list.items, sizeof(Declaration) * cap);
    if (!grown) {
      list.failed = true;
      return false;
    }
    list.items = static_cast<Declaration*>(grown);
    list.capacity = static_cast<uint16_t>(cap);
  }
  Declaration& d = list.items[list.count++];
  d.property = static_cast<int16_t>(property);
  d.important = false;
  d.name = name;
  d.value = value;
  return true;
}

const Declaration* declarations_copy(StyleSheet& sheet, const DeclarationList& list, uint16_t& count) {
  count = list.count;
  return sheet_copy(sheet, list.items, list.count);
}

// Returning true does not mean something was added: malformed or unknown declarations are skipped
// that way so the rest of the block still parses. False means memory or the list ran out and stops
// the whole block. important is only reported; the block parser applies it to the new items.
bool parse_declaration(StyleSheet& sheet, DeclarationList& list, const char* text, size_t length,
                       bool& important) {
  important = false;
  const char* t = text;
  size_t n = length;
  // Several comments may precede the name, with blanks between them, so trimming and stripping
  // repeat. An unclosed comment swallows the declaration.
  for (;;) {
    css_ascii::trim(t, n);
    if (n >= 2 && t[0] == '/' && t[1] == '*') {
      const char* end = nullptr;
      for (size_t k = 2; k + 1 < n; ++k)
        if (t[k] == '*' && t[k + 1] == '/') {
          end = t + k + 2;
          break;
        }
      if (!end) return true;
      n -= static_cast<size_t>(end - t);
      t = end;
      continue;
    }
    break;
  }
  // The first colon ends the name, so later ones, as in url(a:b), stay in the value.
  const char* colon = static_cast<const char*>(std::memchr(t, ':', n));
  if (!colon) return true;
  const char* name = t;
  size_t name_n = static_cast<size_t>(colon - t);
  css_ascii::trim(name, name_n);
  const char* value = colon + 1;
  size_t value_n = static_cast<size_t>((t + n) - value);
  css_ascii::trim(value, value_n);
  if (name_n == 0 || value_n == 0 || name_n >= kMaxNameLength) return true;
  char lname[kMaxNameLength];
  for (size_t k = 0; k < name_n; ++k) lname[k] = css_ascii::lower(name[k]);

  if (value_n > kImportantMinValue) {
    const char* bang = static_cast<const char*>(std::memchr(value, '!', value_n));
    if (bang) {
      const char* rest = bang + 1;
      size_t rest_n = static_cast<size_t>((value + value_n) - rest);
      // Trimming here accepts "! important" too. For "red !important" the value shrinks back to
      // "red".
      css_ascii::trim(rest, rest_n);
      if (css_ascii::ieq(rest, rest_n, "important")) {
        value_n = static_cast<size_t>(bang - value);
        css_ascii::trim(value, value_n);
        important = true;
      }
    }
  }
  TokenList tokens;
  if (!tokenize_value(value, value_n, tokens)) return true;

  const int id = property_lookup(lname, name_n);
  if (id >= 0) {
    CssValue v;
    // A failed parse is either bad syntax, which is skipped, or exhausted memory, which must stop
    // the block; the sheet's flag tells them apart.
    if (!parse_property_value(sheet, id, tokens, value, value_n, v)) return !sheet.out_of_memory;
    uint32_t atom_name = 0;
    if (id == P_CUSTOM && !(atom_name = sheet_atom(sheet, lname, name_n))) return false;
    return declaration_push(list, id, atom_name, v);
  }
  const ShorthandEntry* sh = shorthand_lookup(lname, name_n);
  // A shorthand using var() cannot be split into longhands until the variable is known. Its value
  // is kept in custom-property form under the shorthand's name. This test must precede the
  // expansion below.
  if (tokens.uses_var && sh) {
    CssValue v;
    if (!parse_property_value(sheet, P_CUSTOM, tokens, value, value_n, v)) return !sheet.out_of_memory;
    const uint32_t atom_name = sheet_atom(sheet, lname, name_n);
    if (!atom_name) return false;
    return declaration_push(list, P_PENDING_SHORTHAND, atom_name, v);
  }
  if (tokens.count == 1) {
    const uint16_t k = token_keyword(tokens.tokens[0]);
    if (k == KW_INHERIT || k == KW_INITIAL) {
      if (!sh) return true;
      // The keyword applies to the shorthand as a whole, so every longhand in its entry receives
      // the same one.
      for (int i = 0; i < sh->count; ++i)
        if (!declaration_push(list, sh->longhands[i], 0, make_keyword(k))) return false;
      return true;
    }
  }
  // The result is ignored on purpose of the return rule: a shorthand that does not expand is
  // skipped, and only memory failures are reported.
  expand_shorthand(sheet, list, lname, name_n, tokens, value, value_n);
  return !list.failed && !sheet.out_of_memory;
}

// Splits at semicolons outside quotes, comments and parentheses, so "background: url(a;b); color:
// red" yields two declarations. The last one needs no semicolon.
bool parse_declaration_block(StyleSheet& sheet, DeclarationList& list, const char* text, size_t length) {
  size_t start = 0;
  int depth = 0;
  char quote = 0;
  auto flush = [&](size_t end) {
    // One shorthand can append many items, so the flag is set on everything added since this
    // count.
    const uint16_t before = list.count;
    bool important = false;
    if (!parse_declaration(sheet, list, text + start, end - start, important)) return false;
    if (list.failed) return false;
    if (important)
      for (uint16_t k = before; k < list.count; ++k) list.items[k].important = true;
    return true;
  };
  for (size_t i = 0; i < length; ++i) {
    const char c = text[i];
    if (quote) {
      // Skipping the escaped character keeps \" from closing the string.
      if (c == '\\' && i + 1 < length) ++i;
      else if (c == quote) quote = 0;
      continue;
    }
    if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '/' && i + 1 < length && text[i + 1] == '*') {
      size_t k = i + 2;
      while (k + 1 < length && !(text[k] == '*' && text[k + 1] == '/')) ++k;
      // i lands on the closing "/", and the loop's own increment steps past it. An unclosed
      // comment runs to the end of the text.
      i = k + 1 < length ? k + 1 : length;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      // A stray ")" must not push the depth below zero, or later semicolons would no longer split.
      if (depth > 0) --depth;
    } else if (c == ';' && depth == 0) {
      if (!flush(i)) return false;
      start = i + 1;
    }
  }
  if (start < length && !flush(length)) return false;
  return true;
}

int parse_inline_style(StyleSheet& sheet, const char* text, size_t length, const Declaration*& out,
                       uint16_t& count) {
  out = nullptr;
  count = 0;
  DeclarationList list;
  if (!parse_declaration_block(sheet, list, text, length)) return CSS_OUT_OF_MEMORY;
  // The working list is freed on return, so the caller is given the sheet's copy instead.
  out = declarations_copy(sheet, list, count);
  if (!out) {
    count = 0;
    return CSS_OUT_OF_MEMORY;
  }
  return CSS_OK;
}

bool expand_pending_shorthand(StyleSheet& sheet, const char* shorthand, size_t shorthand_length,
                              const char* text, size_t length, const Declaration*& out, uint16_t& count) {
  out = nullptr;
  count = 0;
  TokenList tokens;
  // The text must already have its variables substituted; one that still uses var() is refused,
  // not deferred again.
  if (!tokenize_value(text, length, tokens) || tokens.uses_var) return false;
  DeclarationList list;
  if (!expand_shorthand(sheet, list, shorthand, shorthand_length, tokens, text, length)) return false;
  out = declarations_copy(sheet, list, count);
  return out != nullptr;
}

}  // namespace tui
