// Which value forms each property accepts.
#include <cmath>

#include "css/ascii.hpp"
#include "css/basic_values.hpp"
#include "css/compound_values.hpp"
#include "css/declarations.hpp"
#include "css/sheet_alloc.hpp"
#include "css/vocabulary.hpp"

namespace tui {

namespace {

// Both ends are included, and the test rests on the order of the CssProperty enumerators: a
// property inserted between first and last joins the group, so changing the enum means checking
// each range used here.
bool in_range(int property, CssProperty first, CssProperty last) { return property >= first && property <= last; }

// Serves two checks in parse_property_value: the last fallback, for a single length token, and,
// through takes_length_function, the gate for math functions.
bool takes_length(int property) {
  return in_range(property, P_WIDTH, P_LEFT) || property == P_FLEX_BASIS || property == P_ROW_GAP ||
         property == P_COLUMN_GAP || in_range(property, P_BORDER_TOP_WIDTH, P_BORDER_LEFT_WIDTH) ||
         in_range(property, P_BORDER_TOP_LEFT_RADIUS, P_BORDER_BOTTOM_LEFT_RADIUS) ||
         property == P_BORDER_SPACING_HORIZONTAL || property == P_BORDER_SPACING_VERTICAL ||
         property == P_TEXT_INDENT || property == P_FONT_SIZE || property == P_OUTLINE_WIDTH ||
         property == P_OUTLINE_OFFSET || property == P_LETTER_SPACING;
}

// calc(), min(), max() and clamp() everywhere a length goes, except the border widths.
bool takes_length_function(int property) {
  return takes_length(property) && !in_range(property, P_BORDER_TOP_WIDTH, P_BORDER_LEFT_WIDTH);
}

bool is_color_property(int property) {
  return property == P_COLOR || property == P_ACCENT_COLOR || property == P_CARET_COLOR ||
         property == P_BACKGROUND_COLOR || in_range(property, P_BORDER_TOP_COLOR, P_BORDER_LEFT_COLOR) ||
         property == P_OUTLINE_COLOR;
}

// For these properties auto is stored as a length with UNIT_AUTO; others that allow the word keep
// it as the keyword KW_AUTO.
bool auto_is_length(int property) {
  return in_range(property, P_Z_INDEX, P_MARGIN_LEFT) || in_range(property, P_TOP, P_LEFT) ||
         property == P_FLEX_BASIS || property == P_ASPECT_RATIO;
}

// compound_property uses this to hand a lone none back with 0, so that the keyword path stores it
// instead of a list parser.
bool single_none(const TokenList& list) { return list.count == 1 && token_is(list.tokens[0], "none"); }

// Stores the value as text: trims spaces, tabs and newlines at both ends, then copies the rest
// into the sheet so the value does not depend on the caller's buffer. Text that is empty after
// trimming is accepted.
bool raw_value(StyleSheet& sheet, const char* raw, size_t length, CssValue& out) {
  const char* t = raw;
  while (length > 0 && (*t == ' ' || *t == '\t' || *t == '\n')) ++t, --length;
  while (length > 0 && (t[length - 1] == ' ' || t[length - 1] == '\t' || t[length - 1] == '\n')) --length;
  // The length is kept in aux as an int16_t, whose largest value is 32767. The check comes after
  // trimming, so outer whitespace does not count against it.
  if (length > 32767) return false;
  const char* copy = sheet_strdup(sheet, t, length);
  if (!copy) return false;
  out = CssValue{};
  out.kind = VK_RAW;
  out.aux = static_cast<int16_t>(length);
  out.pointer = copy;
  return true;
}

// Compound parsers of their own; 0 not handled here, 1 ok, -1 failed.
int compound_property(StyleSheet& sheet, int property, const TokenList& list, const char* raw, size_t raw_n,
                      CssValue& out) {
  switch (property) {
    case P_BACKGROUND_IMAGE: case P_BACKGROUND_SIZE: case P_BACKGROUND_POSITION:
    case P_BACKGROUND_REPEAT:
      return parse_bg_longhand(sheet, property, list, out) ? 1 : -1;
    case P_BOX_SHADOW: case P_TEXT_SHADOW:
      return parse_shadows(sheet, list, out) ? 1 : -1;
    case P_TRANSFORM:
      // Returning 0 sends none on to the keyword checks; the same holds for the other single_none
      // cases below.
      if (single_none(list)) return 0;
      return parse_transform_list(sheet, list, out) ? 1 : -1;
    case P_TRANSLATE: case P_ROTATE: case P_SCALE:
      if (single_none(list)) return 0;
      return parse_single_transform(sheet, property, list, out) ? 1 : -1;
    case P_GRID_TEMPLATE_COLUMNS: case P_GRID_TEMPLATE_ROWS: case P_GRID_AUTO_COLUMNS:
    case P_GRID_AUTO_ROWS:
      return parse_track_list(sheet, property, list, out) ? 1 : -1;
    case P_GRID_COLUMN_START: case P_GRID_COLUMN_END: case P_GRID_ROW_START: case P_GRID_ROW_END:
      return parse_grid_line(list.tokens, list.count, out) ? 1 : -1;
    case P_TRANSFORM_ORIGIN: case P_OBJECT_POSITION:
      return parse_position_value(sheet, list, out) ? 1 : -1;
    case P_GRID_TEMPLATE_AREAS:
      return parse_grid_areas(sheet, list, out) ? 1 : -1;
    case P_FILTER: case P_BACKDROP_FILTER:
      return parse_filters(sheet, list, out) ? 1 : -1;
    case P_TRANSITION:
      if (single_none(list)) return 0;
      return parse_transitions(sheet, list, out) ? 1 : -1;
    case P_ANIMATION:
      if (single_none(list)) return 0;
      return parse_animations(sheet, list, out) ? 1 : -1;
    case P_CONTENT:
      return parse_content(sheet, list, out) ? 1 : -1;
    case P_ASPECT_RATIO: {
      const CssToken* t = list.tokens;
      // A value that does not start with a number, such as auto, goes back as 0 for the keyword
      // path.
      if (t[0].kind != TOK_NUMBER) return 0;
      // A lone number is a ratio to 1. "16 / 9" gives a = 16, b = 9 and stores about 1.778; "16 9"
      // has two tokens and fails.
      float a = t[0].number, b = 1;
      if (list.count == 3 && is_delim(t[1], '/') && t[2].kind == TOK_NUMBER) b = t[2].number;
      else if (list.count != 1) return -1;
      // Written as !(x > 0) so that NaN is refused along with zero and negative numbers.
      if (!(a > 0) || !(b > 0)) return -1;
      const float r = a / b;
      // Two finite floats can still divide to infinity, for example a huge width over a tiny
      // height.
      if (!std::isfinite(r)) return -1;
      out = make_number(r);
      return 1;
    }
    case P_GRID_AREA_NAME:
      if (list.count != 1 || list.tokens[0].kind != TOK_IDENT) return -1;
      // The identifier auto is stored as name 0 rather than as an atom.
      out = make_name(
          token_is(list.tokens[0], "auto") ? 0 : sheet_atom(sheet, list.tokens[0].text, list.tokens[0].text_length));
      return 1;
    case P_FONT_FAMILY: {
      // The trimmed source text becomes one atom, commas and quotes included, so "Foo, serif" is a
      // single name here. This is why the raw text is passed along beside the tokens.
      const char* t = raw;
      size_t n = raw_n;
      css_ascii::trim(t, n);
      if (n == 0) return -1;
      uint32_t a = sheet_atom(sheet, t, n);
      if (!a) return -1;
      out = make_name(a);
      return 1;
    }
    default:
      return 0;
  }
}

// Asked once compound_property has returned 0: true means the property has no simpler form to fall
// back on, and the value is refused. The cases are CssProperty values written as literals, so they
// must follow any renumbering of the enum.
bool is_compound_only(int property) {
  switch (property) {
    case 48: case 49: case 50: case 51: case 52: case 114: case 34: case 35: case 36: case 37:
    case 38: case 39: case 40: case 41: case 69: case 90: case 79: case 93: case 94: case 131:
    case 80: case 95:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Tries the forms from most to least specific: raw text, compound parsers, the wide keywords,
// colors, small word lists, math functions, then a single keyword, number or length. Callers
// should read out after a true result.
bool parse_property_value(StyleSheet& sheet, int property, const TokenList& list, const char* raw,
                          size_t raw_n, CssValue& out) {
  // A logical property is checked by the rules of its physical counterpart. q selects the grammar;
  // the caller's property number is not changed.
  const int q = logical_to_physical(property, false);
  // A value with var() cannot be checked until the variables are substituted, so its text is kept.
  // This comes before the empty check, which lets a custom property be empty.
  if (property == P_CUSTOM || list.uses_var) return raw_value(sheet, raw, raw_n, out);
  // Everything below reads tokens[0], and so do some compound cases.
  if (list.count == 0) return false;

  int handled = compound_property(sheet, q, list, raw, raw_n, out);
  if (handled == 1) return true;
  if (handled == -1) return false;
  if (is_compound_only(q)) return false;

  const CssToken& t0 = list.tokens[0];
  const uint16_t k = token_keyword(t0);
  // These words count only when they stand alone; "inherit 2px" does not pass here.
  if (list.count == 1 && (k == KW_INHERIT || k == KW_INITIAL || k == KW_UNSET)) {
    out = make_keyword(k);
    return true;
  }
  if (is_color_property(q)) {
    if ((q == P_ACCENT_COLOR || q == P_CARET_COLOR) && list.count == 1 && k == KW_AUTO) {
      out = make_keyword(KW_AUTO);
      return true;
    }
    int i = 0;
    uint32_t c;
    // parse_color moves i past what it used, so i short of list.count means tokens were left over,
    // as in "red blue".
    if (!parse_color(list, i, c) || i != list.count) return false;
    out = make_color(c);
    return true;
  }
  if (q == P_TEXT_DECORATION) {
    // Bit 1 is underline and bit 2 line-through, so both together store 3 and a lone none stores
    // 0. A repeated word, or none beside another word, is refused.
    uint32_t bits = 0;
    for (int i = 0; i < list.count; ++i) {
      const uint16_t kw = token_keyword(list.tokens[i]);
      if (kw == KW_NONE && list.count == 1) break;
      const uint32_t bit = kw == KW_UNDERLINE ? 1 : kw == KW_LINE_THROUGH ? 2 : 0;
      if (bit == 0 || (bits & bit)) return false;
      bits |= bit;
    }
    out = make_number(static_cast<float>(bits));
    return true;
  }
  if (q == P_SCROLL_SNAP_TYPE) {
    if (list.count > 2 || t0.kind != TOK_IDENT) return false;
    // Stores 1 for y, block and both, and 0 for none, x and inline. The optional second word is
    // checked but not stored: "y mandatory" and "y proximity" both give 1.
    float v;
    if (token_is(t0, "none")) {
      if (list.count != 1) return false;
      v = 0;
    } else if (token_is(t0, "y") || token_is(t0, "block") || token_is(t0, "both")) {
      v = 1;
    } else if (token_is(t0, "x") || token_is(t0, "inline")) {
      v = 0;
    } else {
      return false;
    }
    if (list.count == 2 && !token_is(list.tokens[1], "mandatory") && !token_is(list.tokens[1], "proximity"))
      return false;
    out = make_number(v);
    return true;
  }
  if (q == P_OVERFLOW_CLIP_MARGIN) {
    if (list.count != 1) return false;
    if (token_is(t0, "content-box")) out = make_number(1);
    else if (token_is(t0, "padding-box") || token_is(t0, "border-box")) out = make_number(0);
    else return false;
    return true;
  }
  // The whole list is passed on, arguments included, so this must stay ahead of the one-token
  // limit on the next line.
  if (t0.kind == TOK_FUNCTION && takes_length_function(q)) return parse_length_function(sheet, list, out);
  if (list.count > 1) return false;
  if (t0.kind == TOK_IDENT) {
    if (k == KW_UNKNOWN || !keyword_allowed(q, k)) return false;
    if (q == P_FONT_WEIGHT) {
      // Any keyword allowed for this property other than lighter and normal becomes 700, so a
      // newly allowed one needs its own branch here.
      out = make_number(k == KW_LIGHTER ? 300.0f : k == KW_NORMAL ? 400.0f : 700.0f);
      return true;
    }
    if (k == KW_AUTO && auto_is_length(q)) {
      out = make_length({0, UNIT_AUTO});
      return true;
    }
    out = make_keyword(k);
    return true;
  }
  switch (q) {
    case P_Z_INDEX: case P_ORDER: case P_LINE_CLAMP: {
      if (t0.kind != TOK_NUMBER) return false;
      const int32_t v = saturate_to_int(t0.number);
      // The limit applies to line-clamp alone; z-index and order may be zero or negative.
      if (q == P_LINE_CLAMP && v < 1) return false;
      out = make_number(static_cast<float>(v));
      return true;
    }
    case P_FLEX_GROW: case P_FLEX_SHRINK: case P_FONT_WEIGHT: case P_OPACITY: {
      if (t0.kind != TOK_NUMBER || t0.number < 0) return false;
      // Opacity above 1 is capped, so 1.5 stores 1, while a negative number was already refused
      // above.
      out = make_number(q == P_OPACITY && t0.number > 1 ? 1.0f : t0.number);
      return true;
    }
    case P_LINE_HEIGHT: {
      // A bare number is tried first and keeps its own kind, so 1.5 and 1.5em stay
      // distinguishable; 0 is stored as a number, not as a length.
      if (t0.kind == TOK_NUMBER && t0.number >= 0) {
        out = make_number(t0.number);
        return true;
      }
      CssLength len;
      if (!parse_length(t0, len)) return false;
      out = make_length(len);
      return true;
    }
    default:
      break;
  }
  if (takes_length(q)) {
    CssLength len;
    if (!parse_length(t0, len)) return false;
    out = make_length(len);
    return true;
  }
  return false;
}

// Runs text through the tokenizer and the full set of checks again. If it still contains var(),
// the result is once more a raw value.
bool reparse_property_value(StyleSheet& sheet, int property, const char* text, size_t length,
                            CssValue& out) {
  TokenList list;
  if (!tokenize_value(text, length, list)) return false;
  return parse_property_value(sheet, property, list, text, length, out);
}

}  // namespace tui
