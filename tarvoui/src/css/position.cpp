// Positions (background-position, transform-origin, gradient centres) and the
// shared token-span helpers of the compound parsers.
#include "css/basic_values.hpp"
#include "css/compound_values.hpp"
#include "css/sheet_alloc.hpp"
#include "css/vocabulary.hpp"

namespace tui {

// Finds matching parentheses and parses one- to four-part positions. matching_paren counts nesting
// from an opening token and returns the index after its partner, or -1 if it is never closed.
// parse_position classifies tokens through position_item, then assigns the items to the two axes
// by their count and hints. parse_position_value wraps such a result as a background layer for a
// whole declaration.
int matching_paren(TokenSpan span, int index) {
  int depth = 0;
  for (int i = index; i < span.end; ++i) {
    const uint32_t k = span.tokens[i].kind;
    if (k == TOK_FUNCTION || k == TOK_OPEN_PAREN) ++depth;
    else if (k == TOK_CLOSE_PAREN && --depth == 0) return i + 1;
  }
  return -1;
}

namespace {

// Says which axis an item may serve. Lengths and "center" fit either one, so their place depends
// on the neighbouring items.
enum AxisHint : uint8_t { HINT_LENGTH, HINT_X, HINT_Y, HINT_CENTER };

struct PosItem {
  CssLength value;
  AxisHint hint;
  bool far_edge;  // right or bottom
};

bool position_item(const CssToken& token, PosItem& item) {
  if (token.kind == TOK_IDENT) {
    const uint16_t k = token_keyword(token);
    switch (k) {
      case KW_LEFT: item = {{0, UNIT_PERCENT}, HINT_X, false}; return true;
      case KW_RIGHT: item = {{100, UNIT_PERCENT}, HINT_X, true}; return true;
      case KW_TOP: item = {{0, UNIT_PERCENT}, HINT_Y, false}; return true;
      case KW_BOTTOM: item = {{100, UNIT_PERCENT}, HINT_Y, true}; return true;
      case KW_CENTER: item = {{50, UNIT_PERCENT}, HINT_CENTER, false}; return true;
      default: return false;
    }
  }
  CssLength l;
  if (!parse_length(token, l)) return false;
  if (l.unit != UNIT_PX && l.unit != UNIT_PERCENT && l.unit != UNIT_EM && l.unit != UNIT_REM) return false;
  item = {l, HINT_LENGTH, false};
  return true;
}

CssLength offset_from(const PosItem& item, const CssLength& offset) {
  if (offset.unit == UNIT_PERCENT) {
    // A percentage from the far edge is turned round, so "right 20%" becomes 80%. A length is
    // subtracted from the full extent instead: "right 20px" becomes -20px plus 100%.
    const float p = item.far_edge ? 100 - offset.value : offset.value;
    return px_percent(0, p);
  }
  // A length offset counts as px whatever its unit.
  return item.far_edge ? px_percent(-offset.value, 100) : px_percent(offset.value, 0);
}

}  // namespace

// Returns the number of items read, 0 if there is no position, or -1 if the combination is
// invalid. index moves only in the first case, but x or y may already be overwritten when -1 comes
// back.
int parse_position(TokenSpan span, int& index, CssLength& x, CssLength& y) {
  PosItem items[4];
  int n = 0;
  int i = index;
  while (n < 4 && i < span.end && position_item(span.tokens[i], items[n])) ++n, ++i;
  if (n == 0) return 0;
  const CssLength center{50, UNIT_PERCENT};
  if (n == 1) {
    // With one item the other axis is centred: "top" gives x 50% and y 0%.
    if (items[0].hint == HINT_Y) x = center, y = items[0].value;
    else x = items[0].value, y = center;
  } else if (n == 2) {
    const PosItem &a = items[0], &b = items[1];
    // After a vertical keyword a length has no axis to go to, so "top 10px" fails.
    if (a.hint == HINT_Y && (b.hint == HINT_LENGTH || b.hint == HINT_Y)) return -1;
    const bool a_keyword = a.hint != HINT_LENGTH;
    // Keywords may come in either order: "top left" and "center left" are swapped so that left
    // lands in x.
    if (a.hint == HINT_Y || (b.hint == HINT_X && a_keyword)) y = a.value, x = b.value;
    else x = a.value, y = b.value;
  } else {
    bool x_set = false, y_set = false;
    for (int k = 0; k < n; ++k) {
      const PosItem& kw = items[k];
      if (kw.hint == HINT_LENGTH) return -1;
      CssLength v = kw.value;
      // A length belongs to the keyword before it and is consumed here: "right 10px bottom 20px"
      // is two passes, giving 100% less 10px and 100% less 20px.
      if (k + 1 < n && items[k + 1].hint == HINT_LENGTH) v = offset_from(kw, items[++k].value);
      // "center" takes the horizontal axis while it is free, otherwise the vertical one.
      bool to_x = kw.hint == HINT_X || (kw.hint == HINT_CENTER && !x_set);
      if (to_x) {
        if (x_set) return -1;
        x = v, x_set = true;
      } else {
        if (y_set) return -1;
        y = v, y_set = true;
      }
    }
    if (!x_set) x = center;
    if (!y_set) y = center;
  }
  index = i;
  return n;
}

bool parse_position_value(StyleSheet& sheet, const TokenList& list, CssValue& out) {
  BgLayer layer;
  int i = 0;
  if (parse_position({list.tokens, list.count}, i, layer.position_x, layer.position_y) <= 0) return false;
  // Leftover tokens make the declaration invalid, since the position must be the entire value.
  if (i != list.count) return false;
  const BgLayer* stored = sheet_copy(sheet, &layer, 1);
  if (!stored) return false;
  out = make_list(VK_BACKGROUND, stored, 1);
  return true;
}

}  // namespace tui
