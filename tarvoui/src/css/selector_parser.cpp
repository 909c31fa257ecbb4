// Selector lists compiled into compound records (subject first).
#include <cstring>

#include "css/ascii.hpp"
#include "css/selector.hpp"
#include "css/sheet_alloc.hpp"
#include "css/style_sheet.hpp"
#include "css/tokenizer.hpp"

namespace tui {

namespace {

using css_ascii::ieq;

// The outermost compound has depth 0 and each functional pseudo-class adds 1, so depth 6 still
// parses and 7 is refused. As every level keeps a CompoundParts on the stack, this also bounds
// stack use.
constexpr int kMaxNesting = 6;  // :has() inside :has() entries

// Decides what may be nested. CTX_TOP and CTX_HAS take :is(), :where(), :not() and :has(); CTX_NOT
// takes :has() but not the other three; CTX_IS takes none of them. Pseudo-elements need CTX_TOP.
enum Context { CTX_TOP, CTX_IS, CTX_NOT, CTX_HAS };

struct Specificity {
  uint32_t ids = 0, classes = 0, types = 0;
  uint32_t packed() const {
    // One id, two classes and one type give 65536 + 512 + 1 = 66049. Classes and types are capped
    // at 255 so that a large count cannot carry into the next higher field.
    return ids * 65536u + (classes > 255 ? 255 : classes) * 256u + (types > 255 ? 255 : types);
  }
  void add(const Specificity& other) { ids += other.ids, classes += other.classes, types += other.types; }
};

// tok is the token not yet consumed. Parser methods start on it and, on success, leave it on the
// first token after their own text.
struct Stream {
  CssCursor cur;
  CssToken tok;  // current token
  void advance() { next_token(cur, tok); }
  void skip_space() {
    while (tok.kind == TOK_WHITESPACE) advance();
  }
};

// What one compound collects before it is copied into the arena.
struct CompoundParts {
  // Classes and attribute tests are counted in the Selector being filled; the other three arrays
  // use the counters below.
  Atom classes[MAX_CLASSES];
  AttributeTest attrs[MAX_ATTRIBUTE_TESTS];
  Selector nots[MAX_NOT], is_items[MAX_IS], has_items[MAX_HAS];
  uint8_t not_count = 0, is_count = 0, has_count = 0;
  // Selector has room for one An+B and one list each for :is() and :has(), so a second of the same
  // sort in a compound is refused.
  bool had_is = false, had_has = false, had_nth = false;
};

struct Parser {
  StyleSheet& sheet;
  Stream in;
  bool has_plus_tilde = false;  // a :has() entry used + or ~ (per complex selector)

  bool compound(Context ctx, Selector& out, Specificity& weight, uint8_t& pseudo, int depth);
  bool attribute(AttributeTest& test);
  bool pseudo(Context ctx, Selector& out, Specificity& weight, uint8_t& pseudo_el, CompoundParts& parts, int depth);
  bool complex(ComplexSelector& out);
};

bool starts_compound(const CssToken& token) {
  return token.kind == TOK_IDENT || token.kind == TOK_HASH || token.kind == TOK_COLON ||
         token.kind == TOK_OPEN_BRACKET || is_delim(token, '*') || is_delim(token, '.');
}

void note_data_attribute(StyleSheet& sheet, Atom name, const char* text, size_t length) {
  // The name must have something after "data-", hence more than 5 characters.
  if (length <= 5 || !css_ascii::starts_with_i(text, length, "data-")) return;
  // The overflow value is a marker, not a length, so it must be checked before the loop uses the
  // count as its bound.
  if (sheet.data_attribute_count == DATA_ATTRIBUTES_OVERFLOW) return;
  for (uint8_t k = 0; k < sheet.data_attribute_count; ++k)
    if (sheet.data_attributes[k] == name) return;
  if (sheet.data_attribute_count == MAX_DATA_ATTRIBUTES) {
    // Once full, the list no longer names every data attribute in use, so it is marked as
    // overflowed instead of silently dropping one.
    sheet.data_attribute_count = DATA_ATTRIBUTES_OVERFLOW;
    return;
  }
  sheet.data_attributes[sheet.data_attribute_count++] = name;
}

uint32_t popcount16(uint16_t bits) {
  uint32_t c = 0;
  // Each round clears the lowest set bit, so 0b0101 takes two rounds.
  for (; bits; bits &= static_cast<uint16_t>(bits - 1)) ++c;
  return c;
}

// Pseudo-classes whose result depends on an element's siblings or children. Using one sets
// SHEET_STRUCTURAL; the nth forms are not bits and set the flag themselves.
constexpr uint16_t kStructuralBits =
    PC_FIRST_CHILD | PC_LAST_CHILD | PC_EMPTY | PC_FIRST_OF_TYPE | PC_LAST_OF_TYPE;

bool Parser::attribute(AttributeTest& test) {
  in.advance();  // past "["
  in.skip_space();
  if (in.tok.kind != TOK_IDENT) return false;
  const char* name = in.tok.text;
  const size_t name_n = in.tok.text_length;
  test = AttributeTest{};
  test.name = sheet_atom_lower(sheet, name, name_n);
  if (!test.name) return false;
  note_data_attribute(sheet, test.name, name, name_n);
  in.advance();
  in.skip_space();
  if (in.tok.kind == TOK_CLOSE_BRACKET) {
    in.advance();
    return true;
  }
  if (in.tok.kind != TOK_DELIM) return false;
  const char op = in.tok.delim;
  if (op == '=') {
    in.advance();
  } else if (op == '~' || op == '|' || op == '^' || op == '$' || op == '*') {
    // The "=" has to be the very next character after the first operator sign, so its source
    // position is remembered before advancing.
    const char* after = in.tok.source + 1;
    in.advance();
    if (!is_delim(in.tok, '=') || in.tok.source != after) return false;
    in.advance();
  } else {
    return false;
  }
  test.op = static_cast<uint8_t>(op);
  in.skip_space();
  if (in.tok.kind != TOK_IDENT && in.tok.kind != TOK_STRING) return false;
  // An empty value leaves test.value at 0 without calling sheet_atom, so 0 from that call can be
  // treated as a failure.
  if (in.tok.text_length > 0) {
    test.value = sheet_atom(sheet, in.tok.text, in.tok.text_length);
    if (!test.value) return false;
  }
  in.advance();
  in.skip_space();
  // A trailing i after the value, as in [type="A" i], turns on case folding in attribute_passes.
  if (in.tok.kind == TOK_IDENT && in.tok.text_length == 1 && (in.tok.text[0] == 'i' || in.tok.text[0] == 'I')) {
    test.case_insensitive = 1;
    in.advance();
    in.skip_space();
  }
  if (in.tok.kind != TOK_CLOSE_BRACKET) return false;
  in.advance();
  return true;
}

template <class T>
const T* copy_or_null(StyleSheet& sheet, const T* items, size_t count, bool& ok) {
  // An empty array is null without being an error; ok is cleared only when the copy itself fails.
  if (count == 0) return nullptr;
  const T* p = sheet_copy(sheet, items, count);
  if (!p) ok = false;
  return p;
}

bool Parser::compound(Context ctx, Selector& out, Specificity& weight, uint8_t& pseudo_el, int depth) {
  if (depth > kMaxNesting) return false;
  // Clears all of out, the combinator included, so callers set the combinator after this returns.
  out = Selector{};
  weight = Specificity{};
  CompoundParts parts;
  bool first = true;
  const bool inner = ctx != CTX_TOP && ctx != CTX_HAS;
  for (;; first = false) {
    if (inner) in.skip_space();
    const CssToken& t = in.tok;
    if (t.kind == TOK_IDENT || is_delim(t, '*')) {
      // A tag name or * is accepted only at the start: "p.note" parses, while ".note*" does not.
      if (!first) return false;
      if (t.kind == TOK_IDENT) {
        out.tag = sheet_atom_lower(sheet, t.text, t.text_length);
        if (!out.tag) return false;
        weight.types += 1;
      }
      in.advance();
    } else if (is_delim(t, '.')) {
      in.advance();
      // The limit is checked before the class is stored, so the ninth class in a compound rejects
      // the selector.
      if (in.tok.kind != TOK_IDENT || out.class_count == MAX_CLASSES) return false;
      const Atom a = sheet_atom(sheet, in.tok.text, in.tok.text_length);
      if (!a) return false;
      parts.classes[out.class_count++] = a;
      weight.classes += 1;
      in.advance();
    } else if (t.kind == TOK_HASH) {
      out.id = sheet_atom(sheet, t.text, t.text_length);
      if (!out.id) return false;
      in.advance();
    } else if (t.kind == TOK_OPEN_BRACKET) {
      if (out.attribute_count == MAX_ATTRIBUTE_TESTS) return false;
      if (!attribute(parts.attrs[out.attribute_count])) return false;
      ++out.attribute_count;
      weight.classes += 1;
    } else if (t.kind == TOK_COLON) {
      if (!pseudo(ctx, out, weight, pseudo_el, parts, depth)) return false;
    } else {
      // A compound needs at least one part; after that, an unknown token just ends it and is left
      // for the caller to judge.
      if (first) return false;
      break;
    }
  }
  if (out.id) weight.ids += 1;
  // Simple pseudo-classes are counted from the finished bit set, so :hover:hover weighs the same
  // as :hover. Any nth form adds one more.
  weight.classes += popcount16(out.pseudo_classes) + (out.nth ? 1 : 0);
  bool ok = true;
  // The parts move from the stack into the sheet once their counts are final. Nested entries had
  // their own arrays copied by their own compound() call, so copying the Selector records is
  // enough.
  out.classes = copy_or_null(sheet, parts.classes, out.class_count, ok);
  out.attributes = copy_or_null(sheet, parts.attrs, out.attribute_count, ok);
  out.not_list = copy_or_null(sheet, parts.nots, parts.not_count, ok);
  out.not_count = parts.not_count;
  out.is_list = copy_or_null(sheet, parts.is_items, parts.is_count, ok);
  out.is_count = parts.is_count;
  out.has_list = copy_or_null(sheet, parts.has_items, parts.has_count, ok);
  out.has_count = parts.has_count;
  return ok;
}

bool Parser::pseudo(Context ctx, Selector& out, Specificity& weight, uint8_t& pseudo_el, CompoundParts& parts, int depth) {
  bool& had_nth = parts.had_nth;
  bool& had_is = parts.had_is;
  bool& had_has = parts.had_has;
  uint8_t& not_count = parts.not_count;
  uint8_t& is_count = parts.is_count;
  uint8_t& has_count = parts.has_count;
  Selector* nots = parts.nots;
  Selector* is_items = parts.is_items;
  Selector* has_items = parts.has_items;
  in.advance();  // past ":"
  bool two = false;
  if (in.tok.kind == TOK_COLON) {
    two = true;
    in.advance();
  }
  const CssToken t = in.tok;
  if (t.kind == TOK_IDENT) {
    uint8_t pe = PE_NONE;
    // before and after are accepted with one colon or two; the other pseudo-elements need two.
    if (ieq(t.text, t.text_length, "before")) pe = PE_BEFORE;
    else if (ieq(t.text, t.text_length, "after")) pe = PE_AFTER;
    else if (two && ieq(t.text, t.text_length, "placeholder")) pe = PE_PLACEHOLDER;
    else if (two && ieq(t.text, t.text_length, "marker")) pe = PE_MARKER;
    else if (two && ieq(t.text, t.text_length, "selection")) pe = PE_SELECTION;
    else if (two && ieq(t.text, t.text_length, "inactive-selection")) pe = PE_INACTIVE_SELECTION;
    if (pe != PE_NONE) {
      // A selector can have one pseudo-element, and none inside :is(), :not() or :has().
      if (ctx != CTX_TOP || pseudo_el != PE_NONE) return false;
      pseudo_el = pe;
      in.advance();
      return true;
    }
    if (two) return false;
    const uint16_t bit = pseudo_class_bit(t.text, t.text_length);
    if (!bit) return false;
    if (bit & kStructuralBits) sheet.flags |= SHEET_STRUCTURAL;
    out.pseudo_classes |= bit;
    in.advance();
    return true;
  }
  if (t.kind != TOK_FUNCTION || two) return false;
  auto name = [&](const char* expected) { return ieq(t.text, t.text_length, expected); };
  if (name("nth-child") || name("nth-last-child") || name("nth-of-type") || name("nth-last-of-type")) {
    if (had_nth) return false;
    had_nth = true;
    // An+B is read from the raw text and not from tokens. The cursor stands just after "(", so for
    // ":nth-child(2n+1)" the scan hands "2n+1" to parse_nth.
    const size_t start = in.cur.position;
    size_t p = start;
    int depth_paren = 1;
    for (; p < in.cur.length; ++p) {
      if (in.cur.text[p] == '(') ++depth_paren;
      else if (in.cur.text[p] == ')' && --depth_paren == 0) break;
    }
    // The text ended before the closing parenthesis.
    if (p >= in.cur.length) return false;
    if (!parse_nth(in.cur.text + start, p - start, out.nth_a, out.nth_b)) return false;
    out.nth = 1;
    out.nth_kind = name("nth-child") ? 0 : name("nth-last-child") ? 1 : name("nth-of-type") ? 2 : 3;
    sheet.flags |= SHEET_STRUCTURAL;
    // Moves the cursor past ")" and loads the next token, which puts the stream back in step after
    // the raw scan.
    in.cur.position = p + 1;
    in.advance();
    return true;
  }
  if (name("is") || name("where")) {
    if (ctx != CTX_TOP && ctx != CTX_HAS) return false;
    // The entries of is_list are alternatives. Merging a second :is() into it would turn "both
    // must match" into "either may match".
    if (had_is) return false;
    had_is = true;
    const bool where = name("where");
    in.advance();
    Specificity best;
    bool have_best = false;
    for (;;) {
      in.skip_space();
      if (is_count == MAX_IS) return false;
      Specificity s;
      uint8_t pe = PE_NONE;
      if (!compound(CTX_IS, is_items[is_count], s, pe, depth + 1)) return false;
      ++is_count;
      // The heaviest entry gives the weight of the whole list: for :is(.a, #b) that is the id.
      // :where() skips the addition below and so weighs nothing.
      if (!have_best || s.packed() > best.packed()) best = s, have_best = true;
      in.skip_space();
      if (in.tok.kind == TOK_COMMA) {
        in.advance();
        continue;
      }
      if (in.tok.kind != TOK_CLOSE_PAREN) return false;
      in.advance();
      break;
    }
    if (!where) weight.add(best);
    return true;
  }
  if (name("has")) {
    if (ctx == CTX_IS || had_has) return false;
    had_has = true;
    in.advance();
    Specificity best;
    bool have_best = false;
    for (;;) {
      in.skip_space();
      if (has_count == MAX_HAS) return false;
      // Without a leading sign the entry may match at any depth below the element.
      uint8_t comb = COMB_DESCENDANT;
      if (is_delim(in.tok, '>')) comb = COMB_CHILD;
      else if (is_delim(in.tok, '+')) comb = COMB_NEXT_SIBLING;
      else if (is_delim(in.tok, '~')) comb = COMB_SUBSEQUENT;
      if (comb != COMB_DESCENDANT) {
        in.advance();
        in.skip_space();
      }
      // Remembered for complex(), which then asks for a full restyle instead of registering the
      // compound.
      if (comb == COMB_NEXT_SIBLING || comb == COMB_SUBSEQUENT) has_plus_tilde = true;
      Specificity s;
      uint8_t pe = PE_NONE;
      // Each entry is a single compound; after it the code accepts a comma or ")", so :has(.a .b)
      // is refused.
      if (!compound(CTX_HAS, has_items[has_count], s, pe, depth + 1)) return false;
      // Set only now because compound() resets the whole record when it starts.
      has_items[has_count++].combinator = comb;
      if (!have_best || s.packed() > best.packed()) best = s, have_best = true;
      in.skip_space();
      if (in.tok.kind == TOK_COMMA) {
        in.advance();
        continue;
      }
      if (in.tok.kind != TOK_CLOSE_PAREN) return false;
      in.advance();
      break;
    }
    weight.add(best);
    sheet.flags |= SHEET_HAS;
    return true;
  }
  if (name("not")) {
    if ((ctx != CTX_TOP && ctx != CTX_HAS) || not_count == MAX_NOT) return false;
    in.advance();
    Specificity s;
    uint8_t pe = PE_NONE;
    // Each :not() holds one compound and takes one slot. Unlike :is(), several may appear
    // together, since each entry must fail on its own.
    if (!compound(CTX_NOT, nots[not_count], s, pe, depth + 1)) return false;
    ++not_count;
    in.skip_space();
    if (in.tok.kind != TOK_CLOSE_PAREN) return false;
    in.advance();
    weight.add(s);
    return true;
  }
  return false;
}

// Looking one level into :not() is enough: the parser refuses :not() and :is() inside :not(), and
// refuses :has() inside :is().
bool carries_has(const Selector& compound) {
  if (compound.has_count) return true;
  for (uint8_t k = 0; k < compound.not_count; ++k)
    if (compound.not_list[k].has_count) return true;
  return false;
}

bool Parser::complex(ComplexSelector& out) {
  Selector raw[MAX_COMPOUNDS];
  uint8_t comb_before[MAX_COMPOUNDS] = {};  // combinator joining raw[k-1] and raw[k]
  int count = 0;
  Specificity total;
  uint8_t pseudo_el = PE_NONE;
  // Cleared for each complex selector, so one list entry using + or ~ in :has() does not affect
  // the next.
  has_plus_tilde = false;
  in.skip_space();
  uint8_t pending = COMB_NONE;
  for (;;) {
    const CssToken& t = in.tok;
    if (t.kind == TOK_END || t.kind == TOK_COMMA) break;
    if (t.kind == TOK_WHITESPACE) {
      // A space is a descendant combinator only provisionally. In "a > b" the first space sets it,
      // ">" replaces it, and the second space leaves COMB_CHILD alone.
      if (count > 0 && pending == COMB_NONE) pending = COMB_DESCENDANT;
      in.advance();
      continue;
    }
    if (is_delim(t, '>') || is_delim(t, '+') || is_delim(t, '~')) {
      // Refuses a leading combinator and two explicit ones in a row, such as "> a" and "a > + b".
      if (count == 0 || (pending != COMB_NONE && pending != COMB_DESCENDANT)) return false;
      pending = t.delim == '>' ? COMB_CHILD : t.delim == '+' ? COMB_NEXT_SIBLING : COMB_SUBSEQUENT;
      in.advance();
      continue;
    }
    if (!starts_compound(t)) return false;
    if (count > 0 && pending == COMB_NONE) return false;
    if (count == MAX_COMPOUNDS || pseudo_el != PE_NONE) return false;  // pseudo-element only on the last
    Specificity s;
    if (!compound(CTX_TOP, raw[count], s, pseudo_el, 0)) return false;
    comb_before[count] = pending;
    ++count;
    total.add(s);
    pending = COMB_NONE;
  }
  // A pending descendant here is just trailing whitespace; a pending ">", "+" or "~" has nothing
  // on its right and is an error.
  if (count == 0 || (pending != COMB_NONE && pending != COMB_DESCENDANT)) return false;
  Selector compiled[MAX_COMPOUNDS];
  for (int i = 0; i < count; ++i) {
    // Reverses the order so that the subject comes first. "ul > li a" becomes a (descendant), li
    // (child), ul (none), each keeping the combinator on its left, which is how match_from reads
    // them.
    const int r = count - 1 - i;
    compiled[i] = raw[r];
    compiled[i].combinator = comb_before[r];
  }
  int has_index[MAX_COMPOUNDS];
  int has_n = 0;
  for (int i = 0; i < count; ++i) {
    if (!carries_has(compiled[i])) continue;
    // True when a + or ~ lies between this compound and the subject, so the subject is outside the
    // :has() element's subtree, as in ".a:has(.b) + .c".
    bool sibling_right = false;
    for (int j = 0; j < i; ++j)
      sibling_right |= compiled[j].combinator == COMB_NEXT_SIBLING || compiled[j].combinator == COMB_SUBSEQUENT;
    sheet.flags |= SHEET_HAS;
    // A compound that does not fit the table or involves sibling combinators is not registered;
    // the full restyle flag stands in for it. has_n is added because this selector's own entries
    // are not in has_count yet.
    if (sheet.has_count + has_n >= MAX_HAS_COMPOUNDS || has_plus_tilde || sibling_right)
      sheet.flags |= SHEET_HAS_FULL_RESTYLE;
    else
      has_index[has_n++] = i;
  }
  const Selector* stored = sheet_copy(sheet, compiled, static_cast<size_t>(count));
  if (!stored) return false;
  // The pointers must refer to the copy in the sheet, since compiled is a local array; registering
  // therefore waits until the copy has succeeded.
  for (int k = 0; k < has_n; ++k) sheet.has_compounds[sheet.has_count++] = &stored[has_index[k]];
  if (pseudo_el != PE_NONE) {
    // A pseudo-element weighs as much as a tag name.
    total.types += 1;
    sheet.flags |= SHEET_PSEUDO_ELEMENTS;
    if (pseudo_el == PE_SELECTION || pseudo_el == PE_INACTIVE_SELECTION) sheet.flags |= SHEET_SELECTION;
  }
  out.compounds = stored;
  out.compound_count = static_cast<uint8_t>(count);
  out.pseudo_element = pseudo_el;
  out.specificity = total.packed();
  return true;
}

}  // namespace

const ComplexSelector* parse_selector_list(StyleSheet& sheet, const char* text, size_t length,
                                            uint16_t& count) {
  count = 0;
  ComplexSelector items[MAX_SELECTORS];
  // The cursor starts at position 0 with an empty token, and the advance() below loads the first
  // real one before complex() looks at it.
  Parser p{sheet, {{text, length, 0}, {}}};
  p.in.advance();
  const uint8_t has_before = sheet.has_count;
  auto fail = [&]() -> const ComplexSelector* {
    // An invalid list registers none of its :has() compounds.
    for (uint8_t k = has_before; k < sheet.has_count; ++k) sheet.has_compounds[k] = nullptr;
    // Restores the :has() table only. Flags and data attribute names noted while parsing a
    // rejected list stay set.
    sheet.has_count = has_before;
    return nullptr;
  };
  for (;;) {
    if (count == MAX_SELECTORS) return fail();
    // After success the current token is either the end or a comma. Empty text, or a list ending
    // in a comma, fails here because complex() finds no compound.
    if (!p.complex(items[count])) return fail();
    ++count;
    if (p.in.tok.kind == TOK_END) break;
    p.in.advance();  // the comma
  }
  const ComplexSelector* stored = sheet_copy(sheet, items, count);
  // On failure count may still hold the number of entries parsed so far, so callers must go by the
  // null result.
  if (!stored) return fail();
  return stored;
}

}  // namespace tui
