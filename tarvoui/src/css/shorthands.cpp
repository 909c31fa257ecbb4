// Shorthand properties expanded into longhand declarations.
#include <cstring>
#include <string_view>

#include "css/ascii.hpp"
#include "css/basic_values.hpp"
#include "css/compound_values.hpp"
#include "css/declarations.hpp"
#include "css/sheet_alloc.hpp"
#include "css/style_sheet.hpp"
#include "css/vocabulary.hpp"

namespace tui {

namespace {

// Expands CSS shorthand declarations into longhand entries appended to a DeclarationList.
// expand_shorthand picks a method of Expander by property name; that method reads the tokens,
// fills in defaults for parts left out and pushes the longhands. Except for grid-area, a failed
// expansion cuts the list back to its old length. shorthand_lookup separately tells which longhand
// ids a name covers, from this table, where the number after the name counts the ids in use. The
// same ids recur as plain numbers in border(), border_color(), grid_area() and expand_shorthand(),
// so renumbering a property means changing them all together.
constexpr ShorthandEntry kShorthands[] = {
    {"background", 5, {47, 48, 49, 50, 51}},
    {"border", 9, {54, 55, 56, 57, 58, 59, 60, 61, 62}},
    {"border-top", 2, {54, 58}},
    {"border-right", 2, {55, 59}},
    {"border-bottom", 2, {56, 60}},
    {"border-left", 2, {57, 61}},
    {"border-inline", 4, {125, 126, 127, 128}},
    {"border-inline-start", 2, {125, 127}},
    {"border-inline-end", 2, {126, 128}},
    {"border-color", 4, {58, 59, 60, 61}},
    {"border-width", 4, {54, 55, 56, 57}},
    {"border-radius", 4, {63, 64, 65, 66}},
    {"border-spacing", 2, {86, 87}},
    {"flex", 3, {25, 26, 27}},
    {"flex-flow", 2, {23, 24}},
    {"font", 5, {99, 97, 96, 98, 95}},
    {"gap", 2, {32, 33}},
    {"grid-gap", 2, {32, 33}},
    {"grid-area", 4, {40, 38, 41, 39}},
    {"grid-column", 2, {38, 39}},
    {"grid-row", 2, {40, 41}},
    {"inset", 4, {19, 20, 21, 22}},
    {"inset-block", 2, {19, 21}},
    {"inset-inline", 2, {123, 124}},
    {"list-style", 2, {72, 73}},
    {"margin", 4, {11, 12, 13, 14}},
    {"margin-block", 2, {11, 13}},
    {"margin-inline", 2, {119, 120}},
    {"outline", 2, {110, 111}},
    {"padding", 4, {15, 16, 17, 18}},
    {"padding-block", 2, {15, 17}},
    {"padding-inline", 2, {121, 122}},
    {"place-content", 2, {30, 31}},
    {"place-items", 2, {28, 42}},
    {"place-self", 2, {29, 43}},
};
// Checks the number of rows only. The count inside a row is kept by hand: border-inline says 4 and
// lists 125 to 128.
static_assert(std::size(kShorthands) == 35);

// Lives for one expand_shorthand call and owns nothing; t and n are shortcuts for the tokens and
// count of tl. A method may return false after some pushes have gone through, so the caller has to
// undo them.
struct Expander {
  StyleSheet& sheet;
  DeclarationList& list;
  const TokenList& tl;
  const CssToken* t;
  int n;

  // The 0 is the declaration's name, which plain longhands don't use; background() calls
  // declaration_push itself because it needs one.
  bool push(int property, const CssValue& value) { return declaration_push(list, property, 0, value); }

  // Lengths (or "auto") spread over up to four sides by the usual rule.
  bool box(const int16_t (&ids)[4], int max_items, bool allow_auto, bool stop_at_slash) {
    CssValue items[4];
    int count = 0;
    for (int i = 0; i < n; ++i) {
      // Whatever follows the slash is ignored, so a border-radius of "4px 8px / 2px" gives 4, 8,
      // 4, 8.
      if (stop_at_slash && is_delim(t[i], '/')) break;
      // Tested before the token is parsed, so a surplus value fails the whole shorthand and items
      // is never overrun.
      if (count == max_items) return false;
      CssLength l;
      if (allow_auto && token_is(t[i], "auto")) l = {0, UNIT_AUTO};
      else if (!parse_length(t[i], l)) return false;
      items[count++] = make_length(l);
    }
    return spread(ids, items, count, max_items);
  }

  // Hands count parsed values out to the ids in order. count must not exceed 4, since count - 1
  // picks a row of the table below; zero values is a failure, which is how an empty shorthand gets
  // rejected.
  bool spread(const int16_t (&ids)[4], const CssValue* items, int count, int sides) {
    if (count == 0) return false;
    // Only ids[0] and ids[1] are used here; a single value serves both, so "gap: 8px" sets 8px
    // twice.
    if (sides == 2) {
      return push(ids[0], items[0]) && push(ids[1], items[count > 1 ? 1 : 0]);
    }
    // Row count - 1 names the item for each side. Three values "1px 2px 3px" use {0, 1, 2, 1} and
    // give 1, 2, 3, 2: the fourth side repeats the second.
    const int pick[4][4] = {{0, 0, 0, 0}, {0, 1, 0, 1}, {0, 1, 2, 1}, {0, 1, 2, 3}};
    for (int s = 0; s < 4; ++s)
      if (!push(ids[s], items[pick[count - 1][s]])) return false;
    return true;
  }

  bool pair_lengths(const int16_t (&ids)[4], bool allow_auto) { return box(ids, 2, allow_auto, false); }

  // Takes width, style and colour in any order. A second length or colour fails the shorthand,
  // while a second style keyword is swallowed and the first one stays.
  bool border(std::string_view name) {
    bool have_width = false, have_style = false, have_color = false;
    CssLength width{0, UNIT_PX};
    uint16_t style = KW_NONE;
    uint32_t color = 0;
    for (int i = 0; i < n;) {
      CssLength l;
      const uint16_t k = token_keyword(t[i]);
      if (!have_width && parse_length(t[i], l)) {
        width = l, have_width = true, ++i;
        continue;
      }
      if (k == KW_SOLID || k == KW_NONE || k == KW_DASHED || k == KW_DOTTED || k == KW_DOUBLE ||
          k == KW_HIDDEN) {
        if (!have_style) {
          // Styles are reduced to four: double becomes solid, hidden becomes none, and dashed and
          // dotted stay as they are.
          style = (k == KW_SOLID || k == KW_DOUBLE) ? uint16_t{KW_SOLID} : (k == KW_DASHED || k == KW_DOTTED) ? k : uint16_t{KW_NONE};
          have_style = true;
        }
        ++i;
        continue;
      }
      // parse_color moves i past the colour itself, as one may span several tokens, so there is no
      // ++i here.
      if (!have_color && parse_color(tl, i, color)) {
        have_color = true;
        continue;
      }
      return false;
    }
    // Without a visible style there is no border, so "2px red" ends up with width 0 and "2px solid
    // red" with 2px.
    if (style == KW_NONE) width = {0, UNIT_PX};
    static constexpr struct { std::string_view name; int16_t sides[4][2]; int count; } kForms[] = {
        {"border", {{54, 58}, {55, 59}, {56, 60}, {57, 61}}, 4},
        {"border-top", {{54, 58}}, 1},
        {"border-right", {{55, 59}}, 1},
        {"border-bottom", {{56, 60}}, 1},
        {"border-left", {{57, 61}}, 1},
        {"border-inline-start", {{125, 127}}, 1},
        {"border-inline-end", {{126, 128}}, 1},
        {"border-inline", {{125, 127}, {126, 128}}, 2},
    };
    for (const auto& f : kForms) {
      if (f.name != name) continue;
      for (int s = 0; s < f.count; ++s) {
        if (!push(f.sides[s][0], make_length(width))) return false;
        // A colour that was not written is not pushed, so one set by an earlier declaration is
        // left alone.
        if (have_color && !push(f.sides[s][1], make_color(color))) return false;
      }
      // The style is one property with no side of its own. "border-top: none" therefore only
      // zeroes that side's width and leaves the shared style to the other sides, whereas "border:
      // none" does store none.
      if (name == "border" || style != KW_NONE) return push(P_BORDER_STYLE, make_keyword(style));
      return true;
    }
    return false;
  }

  bool border_color() {
    CssValue items[4];
    int count = 0;
    for (int i = 0; i < n;) {
      uint32_t c;
      // The count is tested first, so a fifth colour fails before items[4] could be written.
      // parse_color advances i, and the loop relies on that to end.
      if (count == 4 || !parse_color(tl, i, c)) return false;
      items[count++] = make_color(c);
    }
    static constexpr int16_t ids[4] = {58, 59, 60, 61};
    return spread(ids, items, count, 4);
  }

  // Pushes all three longhands every time, so parts left out go back to 3px, the current colour
  // and solid.
  bool outline() {
    CssLength width{3, UNIT_PX};
    uint32_t color = COLOR_CURRENT;
    uint16_t style = KW_SOLID;
    bool have_color = false;
    for (int i = 0; i < n;) {
      // Has to come before the identifier branch, which would swallow "none" without zeroing the
      // width.
      if (token_is(t[i], "none")) {
        width = {0, UNIT_PX}, ++i;
        continue;
      }
      // Tried before the identifier branch, or a named colour would be taken for an unknown style
      // word and lost.
      if (!have_color && parse_color(tl, i, color)) {
        have_color = true;
        continue;
      }
      // Identifiers other than dashed and dotted are accepted without effect, so "2px groove"
      // draws as solid.
      if (t[i].kind == TOK_IDENT) {
        if (token_is(t[i], "dashed")) style = KW_DASHED;
        else if (token_is(t[i], "dotted")) style = KW_DOTTED;
        ++i;
        continue;
      }
      CssLength l;
      if (!parse_length(t[i], l)) return false;
      width = l, ++i;
    }
    return push(P_OUTLINE_WIDTH, make_length(width)) && push(P_OUTLINE_COLOR, make_color(color)) &&
           push(P_OUTLINE_STYLE, make_keyword(style));
  }

  bool outline_style() {
    // "none" is stored as a zero width, not as a style.
    if (n == 1 && token_is(t[0], "none")) return push(P_OUTLINE_WIDTH, make_length({0, UNIT_PX}));
    if (n == 1) {
      const uint16_t k = token_keyword(t[0]);
      if (k == KW_SOLID || k == KW_DASHED || k == KW_DOTTED) return push(P_OUTLINE_STYLE, make_keyword(k));
    }
    return true;  // accepted, nothing to store
  }

  bool flex() {
    // These defaults are also the meaning of "auto", which is why its branch below is empty.
    float grow = 1, shrink = 1;
    CssLength basis{0, UNIT_AUTO};
    if (n == 1 && token_is(t[0], "none")) {
      grow = shrink = 0;
    } else if (n == 1 && token_is(t[0], "auto")) {
    } else {
      if (n < 1 || n > 3) return false;
      int numbers = 0;
      bool have_basis = false;
      for (int i = 0; i < n; ++i) {
        // Bare numbers fill grow, then shrink, and must come before the basis; once a basis is
        // set, any further token fails. A third number is left to parse_length as a possible
        // basis.
        if (t[i].kind == TOK_NUMBER && !have_basis && numbers < 2) {
          if (numbers == 0) grow = t[i].number;
          else shrink = t[i].number;
          ++numbers;
          continue;
        }
        if (have_basis) return false;
        CssLength l;
        if (token_is(t[i], "auto")) l = {0, UNIT_AUTO};
        else if (!parse_length(t[i], l)) return false;
        basis = l, have_basis = true;
      }
      // Numbers without a basis start from 0px, not auto: "flex: 2" gives 2 1 0px, while "flex:
      // 30px" gives 1 1 30px.
      if (numbers > 0 && !have_basis) basis = {0, UNIT_PX};
      if (grow < 0 || shrink < 0) return false;
    }
    return push(P_FLEX_GROW, make_number(grow)) && push(P_FLEX_SHRINK, make_number(shrink)) &&
           push(P_FLEX_BASIS, make_length(basis));
  }

  bool flex_flow() {
    if (n < 1 || n > 2) return false;
    // Either part may be missing and then takes its default. The order is free, but a repeat such
    // as "row column" matches neither branch and fails.
    uint16_t dir = KW_ROW, wrap = KW_NOWRAP;
    bool have_dir = false, have_wrap = false;
    for (int i = 0; i < n; ++i) {
      const uint16_t k = token_keyword(t[i]);
      if (!have_dir && (k == KW_ROW || k == KW_ROW_REVERSE || k == KW_COLUMN || k == KW_COLUMN_REVERSE))
        dir = k, have_dir = true;
      else if (!have_wrap && (k == KW_NOWRAP || k == KW_WRAP || k == KW_WRAP_REVERSE))
        wrap = k, have_wrap = true;
      else
        return false;
    }
    return push(P_FLEX_DIRECTION, make_keyword(dir)) && push(P_FLEX_WRAP, make_keyword(wrap));
  }

  // raw must be the text the tokens point into, because the family is cut from it by pointer
  // difference. For "italic 700 16px/1.5 Arial, sans-serif" the loop takes style and weight, stops
  // at 16px, and then come line height 1.5 and the family "Arial, sans-serif".
  bool font(const char* raw, size_t raw_length) {
    uint16_t style = KW_NORMAL;
    float weight = 400;
    int i = 0;
    CssLength size;
    for (;; ++i) {
      if (i >= n) return false;
      // The first length is the size and ends the prefix. It is tried first, so a weight such as
      // 700 gets through only because parse_length refuses it.
      if (parse_length(t[i], size)) break;
      const uint16_t k = token_keyword(t[i]);
      if (k == KW_NORMAL) continue;
      if (k == KW_ITALIC) { style = KW_ITALIC; continue; }
      // bolder and lighter become the fixed weights 700 and 300; the parent's weight plays no
      // part.
      if (k == KW_BOLD || k == KW_BOLDER) { weight = 700; continue; }
      if (k == KW_LIGHTER) { weight = 300; continue; }
      if (t[i].kind == TOK_NUMBER && t[i].number >= 100 && t[i].number <= 900) { weight = t[i].number; continue; }
      return false;
    }
    ++i;
    CssValue line_height = make_keyword(KW_NORMAL);
    if (i < n && is_delim(t[i], '/')) {
      ++i;
      if (i >= n) return false;
      CssLength l;
      // A bare number stays a number and is not turned into a length, so that it can be told from
      // a line height such as 20px.
      if (t[i].kind == TOK_NUMBER && t[i].number >= 0) line_height = make_number(t[i].number);
      else if (parse_length(t[i], l)) line_height = make_length(l);
      else return false;
      ++i;
    }
    // The family is required; "16px" alone fails.
    if (i >= n) return false;
    // The family is the raw text from this token to the end, so quotes, commas and inner spaces
    // are kept as written, and the whole list becomes one atom.
    const char* family = t[i].source;
    size_t family_length = static_cast<size_t>((raw + raw_length) - family);
    css_ascii::trim(family, family_length);
    if (family_length == 0) return false;
    const Atom a = sheet_atom(sheet, family, family_length);
    if (!a) return false;
    return push(P_FONT_STYLE, make_keyword(style)) && push(P_FONT_WEIGHT, make_number(weight)) &&
           push(P_FONT_SIZE, make_length(size)) && push(P_LINE_HEIGHT, line_height) &&
           push(P_FONT_FAMILY, make_name(a));
  }

  bool list_style() {
    uint16_t type = KW_DISC, position = KW_OUTSIDE;
    TokenSpan s{t, n};
    for (int i = 0; i < n;) {
      // An image is skipped and not stored. Scanning resumes at the index matching_paren returns,
      // and a negative one, for an unclosed url(, fails the shorthand.
      if (t[i].kind == TOK_FUNCTION && css_ascii::ieq(t[i].text, t[i].text_length, "url")) {
        i = matching_paren(s, i);
        if (i < 0) return false;
        continue;
      }
      const uint16_t k = token_keyword(t[i]);
      if (k == KW_INSIDE || k == KW_OUTSIDE) position = k;
      else if (k == KW_NONE || k == KW_DECIMAL || k == KW_DISC || k == KW_CIRCLE || k == KW_SQUARE ||
               k == KW_LOWER_ALPHA || k == KW_UPPER_ALPHA || k == KW_LOWER_ROMAN || k == KW_UPPER_ROMAN)
        type = k;
      else
        return false;
      ++i;
    }
    return push(P_LIST_STYLE_TYPE, make_keyword(type)) && push(P_LIST_STYLE_POSITION, make_keyword(position));
  }

  bool background() {
    CssValue layers;
    uint32_t color;
    if (!parse_background(sheet, tl, layers, color)) return false;
    // The name marks whole layers (size, position and repeat included) for the cascade.
    const uint32_t whole = sheet_atom(sheet, "background", 10);
    // A zero atom means interning failed. Pushing it would look like a declaration without a name,
    // so the shorthand fails instead.
    return whole && push(P_BACKGROUND_COLOR, make_color(color)) &&
           declaration_push(list, P_BACKGROUND_IMAGE, whole, layers);
  }

  // One token alone for each of two longhands.
  bool place(int first, int second) {
    if (n < 1 || n > 2) return false;
    CssValue a, b;
    TokenList one;
    one.count = 1;
    // parse_property_value wants a token list, so each token is wrapped in a list of one. With n
    // == 1, t[n - 1] is t[0] again, and "center" is parsed once under each longhand's own rules.
    one.tokens[0] = t[0];
    if (!parse_property_value(sheet, first, one, t[0].source, t[0].source_length, a)) return false;
    one.tokens[0] = t[n - 1];
    if (!parse_property_value(sheet, second, one, t[n - 1].source, t[n - 1].source_length, b)) return false;
    return push(first, a) && push(second, b);
  }

  bool grid_pair(int start_id, int end_id) {
    int slash = -1;
    for (int i = 0; i < n; ++i)
      if (is_delim(t[i], '/')) {
        slash = i;
        break;
      }
    CssValue start, end;
    // For "1 / 3" slash is 1: the start gets the one token before it, the end the n - 2 = 1 token
    // after it.
    if (!parse_grid_line(t, slash < 0 ? n : slash, start)) return false;
    if (slash < 0) {
      // With no slash the end is a grid line with nothing filled in, so "span 2" sets only the
      // start.
      end = CssValue{};
      end.kind = VK_GRID_LINE;
    } else if (!parse_grid_line(t + slash + 1, n - slash - 1, end)) {
      return false;
    }
    return push(start_id, start) && push(end_id, end);
  }

  bool grid_area() {
    bool any_slash = false;
    for (int i = 0; i < n; ++i) any_slash |= is_delim(t[i], '/');
    // Without a slash the whole value is an area name and the four lines are not touched.
    if (!any_slash) {
      CssValue v;
      if (!parse_property_value(sheet, P_GRID_AREA_NAME, tl, t[0].source, 0, v)) return false;
      return push(P_GRID_AREA_NAME, v);
    }
    // Values are written as row start, column start, row end, column end, so the ids are not in
    // numeric order.
    static constexpr int16_t ids[4] = {40, 38, 41, 39};
    int seg = 0, begin = 0;
    // Runs one step past the last token so that i == n closes the final segment. In "1 / 2 / 3"
    // segments close at i = 1, 3 and 5, and the loop below fills id 39. Segments after the fourth
    // are ignored.
    for (int i = 0; i <= n && seg < 4; ++i) {
      if (i < n && !is_delim(t[i], '/')) continue;
      CssValue v;
      if (i == begin) {
        v = CssValue{};
        v.kind = VK_GRID_LINE;
      } else if (!parse_grid_line(t + begin, i - begin, v)) {
        return true;  // the longhands before it stay
      }
      if (!push(ids[seg++], v)) return false;
      begin = i + 1;
    }
    for (; seg < 4; ++seg) {
      CssValue v;
      v.kind = VK_GRID_LINE;
      if (!push(ids[seg], v)) return false;
    }
    return true;
  }

  bool overflow_axis() {
    if (n != 1) return false;
    const uint16_t k = token_keyword(t[0]);
    auto rank = [](uint16_t keyword) {
      return (keyword == KW_AUTO || keyword == KW_SCROLL) ? 2 : keyword == KW_HIDDEN ? 1 : 0;
    };
    if (k != KW_AUTO && k != KW_HIDDEN && k != KW_SCROLL && k != KW_VISIBLE) return false;
    // Both axes share one overflow property, so an entry already in this list is changed in place
    // and not added to. The stronger keyword wins: hidden then auto gives auto, auto then hidden
    // stays auto, and on a tie the earlier one stays.
    for (int i = list.count - 1; i >= 0; --i) {
      Declaration& d = list.items[i];
      if (d.property != P_OVERFLOW) continue;
      if (d.value.kind == VK_KEYWORD && rank(k) > rank(d.value.keyword)) d.value = make_keyword(k);
      return true;
    }
    return push(P_OVERFLOW, make_keyword(k));
  }
};

}  // namespace

// Matches exact, case-sensitive names and returns null for others. The result points into the
// static table, so it stays valid and must not be freed.
const ShorthandEntry* shorthand_lookup(const char* name, size_t length) {
  const std::string_view n(name, length);
  for (const auto& e : kShorthands)
    if (n == e.name) return &e;
  return nullptr;
}

bool expand_shorthand(StyleSheet& sheet, DeclarationList& list, const char* name, size_t name_length,
                      const TokenList& tokens, const char* raw, size_t raw_length) {
  const std::string_view nm(name, name_length);
  Expander x{sheet, list, tokens, tokens.tokens, tokens.count};
  const uint16_t before = list.count;
  auto ok = [&](bool expanded) {
    if (!expanded) list.count = before;  // nothing of a failed expansion is kept
    return expanded;
  };
  // spread() takes arrays of four ids. The two-id arrays are padded with zeros, so they may only
  // go through pair_lengths(), which never reads the padding.
  static constexpr int16_t margin[4] = {11, 12, 13, 14}, inset[4] = {19, 20, 21, 22},
                           padding[4] = {15, 16, 17, 18}, bwidth[4] = {54, 55, 56, 57},
                           radius[4] = {63, 64, 65, 66}, margin_block[4] = {11, 13},
                           margin_inline[4] = {119, 120}, inset_block[4] = {19, 21},
                           inset_inline[4] = {123, 124}, padding_block[4] = {15, 17},
                           padding_inline[4] = {121, 122}, gap[4] = {32, 33}, spacing[4] = {86, 87};
  if (nm == "margin") return ok(x.box(margin, 4, true, false));
  if (nm == "inset") return ok(x.box(inset, 4, true, false));
  if (nm == "padding") return ok(x.box(padding, 4, false, false));
  if (nm == "border-width") return ok(x.box(bwidth, 4, false, false));
  if (nm == "border-radius") return ok(x.box(radius, 4, false, true));
  if (nm == "margin-block") return ok(x.pair_lengths(margin_block, true));
  if (nm == "margin-inline") return ok(x.pair_lengths(margin_inline, true));
  if (nm == "inset-block") return ok(x.pair_lengths(inset_block, true));
  if (nm == "inset-inline") return ok(x.pair_lengths(inset_inline, true));
  if (nm == "padding-block") return ok(x.pair_lengths(padding_block, false));
  if (nm == "padding-inline") return ok(x.pair_lengths(padding_inline, false));
  if (nm == "gap" || nm == "grid-gap") return ok(x.pair_lengths(gap, false));
  if (nm == "border-spacing") return ok(x.pair_lengths(spacing, false));
  if (nm == "border" || nm == "border-top" || nm == "border-right" || nm == "border-bottom" ||
      nm == "border-left" || nm == "border-inline" || nm == "border-inline-start" || nm == "border-inline-end")
    return ok(x.border(nm));
  if (nm == "border-color") return ok(x.border_color());
  if (nm == "outline") return ok(x.outline());
  if (nm == "outline-style") return ok(x.outline_style());
  if (nm == "flex") return ok(x.flex());
  if (nm == "flex-flow") return ok(x.flex_flow());
  if (nm == "font") return ok(x.font(raw, raw_length));
  if (nm == "list-style") return ok(x.list_style());
  if (nm == "background") return ok(x.background());
  if (nm == "place-content") return ok(x.place(P_ALIGN_CONTENT, P_JUSTIFY_CONTENT));
  if (nm == "place-items") return ok(x.place(P_ALIGN_ITEMS, P_JUSTIFY_ITEMS));
  if (nm == "place-self") return ok(x.place(P_ALIGN_SELF, P_JUSTIFY_SELF));
  if (nm == "grid-row") return ok(x.grid_pair(P_GRID_ROW_START, P_GRID_ROW_END));
  if (nm == "grid-column") return ok(x.grid_pair(P_GRID_COLUMN_START, P_GRID_COLUMN_END));
  // Not wrapped in ok, because grid_area() keeps the lines pushed before a segment it can't parse.
  if (nm == "grid-area") return x.grid_area();
  // The overflow axes, outline-style and resize are expanded here but have no row in kShorthands,
  // so shorthand_lookup does not find them.
  if (nm == "overflow-x" || nm == "overflow-y") return ok(x.overflow_axis());
  // Accepted as known, though nothing is stored.
  if (nm == "resize") return true;
  return false;
}

}  // namespace tui
