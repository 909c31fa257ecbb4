// "@keyframes", "@font-face" and "@supports".
#include <cstring>

#include "memory/memory.hpp"
#include "css/ascii.hpp"
#include "css/sheet_alloc.hpp"
#include "css/style_sheet.hpp"
#include "css/vocabulary.hpp"

namespace tui {

namespace {

constexpr int kMaxOffsetsPerSelector = 8;
constexpr uint32_t kInitialKeyframeSets = 8;

// Grows the array by doubling: 8, 16, 32 and so on. A failed growth returns before any sheet field
// changes, so the sets already stored stay reachable.
bool append_set(StyleSheet& sheet, const KeyframesSet& set) {
  if (sheet.keyframes_count == sheet.keyframes_capacity) {
    const uint32_t cap = sheet.keyframes_capacity ? sheet.keyframes_capacity * 2 : kInitialKeyframeSets;
    void* grown = mem_realloc(sheet.keyframes, sizeof(KeyframesSet) * cap);
    if (!grown) return false;
    sheet.keyframes = static_cast<KeyframesSet*>(grown);
    sheet.keyframes_capacity = cap;
  }
  sheet.keyframes[sheet.keyframes_count++] = set;
  return true;
}

}  // namespace

// Returns true also for a rule it merely skips, such as one without a name, and false when storing
// into the sheet fails.
bool parse_keyframes(StyleSheet& sheet, const char* prelude, size_t prelude_n, const char* block,
                     size_t block_n) {
  CssCursor cur{prelude, prelude_n, 0};
  CssToken name;
  next_token_nonspace(cur, name);
  if (name.kind != TOK_IDENT && name.kind != TOK_STRING) return true;  // ignored
  KeyframesSet set;
  set.name = sheet_atom(sheet, name.text, name.text_length);
  // A zero atom does not tell why it is zero, so out_of_memory decides between skipping the rule
  // and failing.
  if (!set.name) return !sheet.out_of_memory;
  size_t p = 0;
  while (p < block_n) {
    size_t open = p;
    while (open < block_n && block[open] != '{') ++open;
    if (open >= block_n) break;
    const size_t close = block_end(block, block_n, open);
    float offsets[kMaxOffsetsPerSelector];
    int n = 0;
    CssCursor sc{block + p, open - p, 0};
    CssToken t;
    for (next_token_nonspace(sc, t); t.kind != TOK_END; next_token_nonspace(sc, t)) {
      float off;
      if (token_is(t, "from")) off = 0;
      else if (token_is(t, "to")) off = 1;
      else if (t.kind == TOK_PERCENTAGE) off = t.number / 100.0f;
      else continue;
      // Offsets beyond the eighth in one selector are dropped, while commas and unknown tokens
      // never get this far.
      if (n < kMaxOffsetsPerSelector) offsets[n++] = off;
    }
    DeclarationList list;
    const size_t body_start = open + 1;
    // Keeps the unsigned length passed below from wrapping when the block ends right at its brace.
    const size_t body_end = close > body_start ? close : body_start;
    if (!parse_declaration_block(sheet, list, block + body_start, body_end - body_start)) return false;
    uint16_t count = 0;
    const Declaration* decls = declarations_copy(sheet, list, count);
    if (!decls) return false;
    // Each offset gets its own frame, but all frames of one selector share a single declaration
    // copy: "from, 50%" gives frames at 0 and 0.5. Frames past MAX_KEYFRAMES are dropped.
    for (int k = 0; k < n && set.count < MAX_KEYFRAMES; ++k) set.frames[set.count++] = {offsets[k], decls, count};
    p = close < block_n ? close + 1 : block_n;
  }
  // Stable insertion sort: equal offsets keep their order.
  for (uint32_t i = 1; i < set.count; ++i) {
    const Keyframe k = set.frames[i];
    uint32_t j = i;
    while (j > 0 && set.frames[j - 1].offset > k.offset) {
      set.frames[j] = set.frames[j - 1];
      --j;
    }
    set.frames[j] = k;
  }
  // A rule without frames is not stored, so it cannot hide an earlier set of the same name from
  // find_keyframes.
  if (set.count == 0) return true;
  return append_set(sheet, set);
}

// Searches from the end, so the last rule with a given name wins. The result points into the array
// that append_set may move, so it must not be kept while more rules are parsed.
const KeyframesSet* find_keyframes(const StyleSheet& sheet, Atom name) {
  for (uint32_t i = sheet.keyframes_count; i > 0; --i)
    if (sheet.keyframes[i - 1].name == name) return &sheet.keyframes[i - 1];
  return nullptr;
}

void parse_font_face(StyleSheet& sheet, const char* block, size_t length) {
  Atom family = 0, source = 0;
  bool have_src = false;
  size_t p = 0;
  while (p < length) {
    size_t e = p;
    while (e < length && block[e] != ';') ++e;
    const char* part = block + p;
    const size_t part_n = e - p;
    p = e + 1;
    const char* colon = static_cast<const char*>(std::memchr(part, ':', part_n));
    if (!colon) continue;
    const char* name = part;
    size_t name_n = static_cast<size_t>(colon - part);
    const char* value = colon + 1;
    size_t value_n = static_cast<size_t>((part + part_n) - value);
    css_ascii::trim(name, name_n);
    css_ascii::trim(value, value_n);
    if (css_ascii::ieq(name, name_n, "font-family")) {
      if (value_n > 0 && (value[0] == '"' || value[0] == '\'')) {
        // With a lone quote, taking two off the unsigned length would wrap it.
        if (value_n < 2) continue;
        ++value, value_n -= 2;
      }
      family = sheet_atom(sheet, value, value_n);
    } else if (!have_src && name_n == 3 && std::memcmp(name, "src", 3) == 0) {
      have_src = true;
      // The bound is written as a sum so that values shorter than four characters do not
      // underflow. The first "url(" that closes is used; for url("a.ttf") the length goes from 7
      // to 5 as the quotes come off.
      for (size_t k = 0; k + 4 <= value_n; ++k) {
        if (!css_ascii::ieq(value + k, 4, "url(")) continue;
        const char* u = value + k + 4;
        const char* end = static_cast<const char*>(std::memchr(u, ')', static_cast<size_t>((value + value_n) - u)));
        if (!end) break;
        size_t u_n = static_cast<size_t>(end - u);
        css_ascii::trim(u, u_n);
        if (u_n > 0 && (u[0] == '"' || u[0] == '\'')) {
          if (u_n < 2) break;
          ++u, u_n -= 2;
        }
        source = sheet_atom(sheet, u, u_n);
        break;
      }
    }
  }
  // Both descriptors are required; a face with only one of them, or beyond MAX_FONT_FACES, is
  // dropped silently.
  if (family && source && sheet.face_count < MAX_FONT_FACES) sheet.faces[sheet.face_count++] = {family, source};
}

namespace {

// Recursive evaluator in which each method moves pos past what it read. A nested group gets a copy
// with the same text but a smaller n, so positions stay comparable, and it inherits depth, so the
// limit counts nesting across all copies.
struct Supports {
  StyleSheet& sheet;
  const char* t;
  size_t n;
  int depth = 0;

  void space(size_t& pos) {
    while (pos < n && (t[pos] == ' ' || t[pos] == '\t' || t[pos] == '\n' || t[pos] == '\r' || t[pos] == '\f')) ++pos;
  }
  // Leaves pos alone unless the word matches. A letter right after it is a mismatch, so "android"
  // is not "and", whereas "and(" is accepted.
  bool keyword(size_t& pos, const char* word) {
    const size_t len = std::strlen(word);
    if (pos + len > n || !css_ascii::ieq(t + pos, len, word)) return false;
    if (pos + len < n) {
      const char c = t[pos + len];
      if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return false;
    }
    pos += len;
    return true;
  }

  bool condition(size_t& pos) {
    if (++depth > 32) {  // deeply nested text is not a condition we hold
      pos = n;
      return false;
    }
    bool value = term(pos);
    for (;;) {
      space(pos);
      if (keyword(pos, "and")) {
        // The term is read before it is combined; placed directly behind && it would be skipped
        // when value is false, and pos would stay in front of it.
        const bool v = term(pos);
        value = value && v;
      } else if (keyword(pos, "or")) {
        const bool v = term(pos);
        value = value || v;
      } else {
        break;
      }
    }
    --depth;
    return value;
  }

  bool term(size_t& pos) {
    space(pos);
    if (keyword(pos, "not")) {
      if (++depth > 32) {
        pos = n;
        return false;
      }
      const bool v = !term(pos);
      --depth;
      return v;
    }
    if (pos >= n || t[pos] != '(') {
      // Skip to the next keyword boundary so the caller does not loop.
      while (pos < n && t[pos] != ' ' && t[pos] != '\t' && t[pos] != '\n') ++pos;
      return false;
    }
    size_t q = pos + 1;
    int d = 1;
    for (; q < n; ++q) {
      if (t[q] == '(') ++d;
      else if (t[q] == ')' && --d == 0) break;
    }
    const size_t inside_start = pos + 1;
    const size_t inside_end = q < n ? q : n;
    pos = q < n ? q + 1 : n;
    size_t ip = inside_start;
    space(ip);
    Supports inner{sheet, t, inside_end, depth};
    if (ip < inside_end && (t[ip] == '(' || inner.keyword(ip, "not"))) {
      // The test above may have moved ip past "not", so the nested condition starts again from the
      // beginning and sees that word itself.
      ip = inside_start;
      return inner.condition(ip);
    }
    if (!std::memchr(t + inside_start, ':', inside_end - inside_start)) return false;
    DeclarationList list;
    bool important = false;
    if (!parse_declaration(sheet, list, t + inside_start, inside_end - inside_start, important)) return false;
    // A declaration that parses but adds nothing to the list counts as unsupported.
    return list.count > 0;
  }
};

}  // namespace

// Starts at position and leaves it where evaluation stopped, so the caller can go on from there.
bool supports_condition(StyleSheet& sheet, const char* text, size_t length, size_t& position) {
  Supports s{sheet, text, length};
  return s.condition(position);
}

}  // namespace tui
