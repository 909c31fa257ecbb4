// background-* longhands, the "background" shorthand, images and url().
#include "css/ascii.hpp"
#include "css/basic_values.hpp"
#include "css/compound_values.hpp"
#include "css/sheet_alloc.hpp"
#include "css/vocabulary.hpp"

namespace tui {

namespace {

using css_ascii::ieq;

bool is_image_function(const CssToken& token) {
  return token.kind == TOK_FUNCTION &&
         (ieq(token.text, token.text_length, "url") || ieq(token.text, token.text_length, "linear-gradient") ||
          ieq(token.text, token.text_length, "radial-gradient") ||
          ieq(token.text, token.text_length, "conic-gradient"));
}

bool is_repeat_keyword(const CssToken& token) {
  uint8_t x, y;
  return parse_repeat(token, x, y);
}

// Only probes the token and discards the parsed length; parse_position reads it again. A bare 0
// qualifies, other bare numbers do not.
bool is_position_start(const CssToken& token) {
  if (token.kind == TOK_IDENT) {
    const uint16_t k = token_keyword(token);
    return k == KW_LEFT || k == KW_RIGHT || k == KW_TOP || k == KW_BOTTOM || k == KW_CENTER;
  }
  CssLength l;
  return parse_length(token, l);
}

// The callers build their layers in a local array, so the value has to refer to a copy held by the
// sheet. A failed copy leaves out unchanged.
bool store_layers(StyleSheet& sheet, const BgLayer* layers, int count, CssValue& out) {
  const BgLayer* stored = sheet_copy(sheet, layers, static_cast<size_t>(count));
  if (!stored) return false;
  out = make_list(VK_BACKGROUND, stored, count);
  return true;
}

}  // namespace

// Turns one keyword into a flag for each axis: repeat-x gives 1 and 0. On false the outputs are
// not written, so callers can use it as a test.
bool parse_repeat(const CssToken& token, uint8_t& repeat_x, uint8_t& repeat_y) {
  switch (token_keyword(token)) {
    case KW_NO_REPEAT: repeat_x = 0, repeat_y = 0; return true;
    case KW_REPEAT: repeat_x = 1, repeat_y = 1; return true;
    case KW_REPEAT_X: repeat_x = 1, repeat_y = 0; return true;
    case KW_REPEAT_Y: repeat_x = 0, repeat_y = 1; return true;
    default: return false;
  }
}

// Expects a function token at index and, on success, leaves index just past the ")". On failure
// index does not move.
bool parse_url(StyleSheet& sheet, TokenSpan span, int& index, uint32_t& name) {
  const int close = matching_paren(span, index);
  if (close < 0) return false;
  const CssToken& f = span.tokens[index];
  const CssToken& paren = span.tokens[close - 1];
  // Takes the raw source between the function token and the ")" instead of joining tokens, so an
  // unquoted path that was split into several tokens stays in one piece.
  const char* text = f.source + f.source_length;
  size_t n = static_cast<size_t>(paren.source - text);
  while (n > 0 && (*text == ' ' || *text == '\t' || *text == '\n')) ++text, --n;
  while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\t' || text[n - 1] == '\n')) --n;
  // Quotes come off only as a matching pair. An empty pair leaves length 0, which the next check
  // rejects.
  if (n > 1 && (text[0] == '"' || text[0] == '\'') && text[n - 1] == text[0]) ++text, n -= 2;
  if (n == 0) return false;
  name = sheet_atom(sheet, text, n);
  if (!name) return false;
  index = close;
  return true;
}

// A layer holds either an image name or a gradient, so each successful branch clears the other
// field. This lets a later image in the same layer replace an earlier one.
bool parse_image(StyleSheet& sheet, TokenSpan span, int& index, BgLayer& layer) {
  const CssToken& t = span.tokens[index];
  if (token_is(t, "none")) {
    layer.image = 0;
    layer.grad = nullptr;
    ++index;
    return true;
  }
  if (!is_image_function(t)) return false;
  if (ieq(t.text, t.text_length, "url")) {
    uint32_t name;
    if (!parse_url(sheet, span, index, name)) return false;
    layer.image = name;
    layer.grad = nullptr;
    return true;
  }
  const Gradient* g;
  if (!parse_gradient(sheet, span, index, g)) return false;
  layer.grad = g;
  layer.image = 0;
  return true;
}

bool parse_bg_size(TokenSpan span, int& index, BgLayer& layer) {
  if (index >= span.end) return false;
  const CssToken& t = span.tokens[index];
  const uint16_t k = token_keyword(t);
  if (k == KW_COVER || k == KW_CONTAIN) {
    layer.size_mode = static_cast<uint8_t>(k);
    ++index;
    return true;
  }
  CssLength w;
  if (k == KW_AUTO) w = {0, UNIT_AUTO};
  else if (!parse_length(t, w)) return false;
  layer.size_mode = KW_AUTO;
  layer.width = w;
  layer.height = {0, UNIT_AUTO};
  ++index;
  // The second value is optional. In "50% no-repeat" the height stays auto and index stops at
  // no-repeat, which is left for the caller.
  if (index < span.end) {
    CssLength h;
    if (token_is(span.tokens[index], "auto")) layer.height = {0, UNIT_AUTO}, ++index;
    else if (parse_length(span.tokens[index], h)) layer.height = h, ++index;
  }
  return true;
}

bool parse_bg_longhand(StyleSheet& sheet, int property, const TokenList& list, CssValue& out) {
  BgLayer layers[MAX_BG_LAYERS];
  int count = 0;
  TokenSpan s{list.tokens, list.count};
  int i = 0;
  while (i < s.end) {
    if (count == MAX_BG_LAYERS) return false;
    BgLayer& layer = layers[count++];
    // Each comma-separated item starts from the defaults, and only the fields of the given
    // property are then filled in.
    layer = BgLayer{};
    switch (property) {
      case P_BACKGROUND_IMAGE:
        if (!parse_image(sheet, s, i, layer)) return false;
        break;
      case P_BACKGROUND_SIZE:
        if (!parse_bg_size(s, i, layer)) return false;
        break;
      case P_BACKGROUND_POSITION:
        if (parse_position(s, i, layer.position_x, layer.position_y) <= 0) return false;
        break;
      default: {
        if (!parse_repeat(s.tokens[i], layer.repeat_x, layer.repeat_y)) return false;
        ++i;
        uint8_t x2, y2;
        if (i < s.end && parse_repeat(s.tokens[i], x2, y2)) {
          // The first keyword has set both axes, and a second one replaces the vertical flag. For
          // "repeat no-repeat" the flags go from 1 and 1 to 1 and 0.
          layer.repeat_y = x2;
          ++i;
        }
        break;
      }
    }
    if (i < s.end) {
      if (s.tokens[i].kind != TOK_COMMA) return false;
      ++i;
      if (i == s.end) return false;
    }
  }
  if (count == 0) return false;
  return store_layers(sheet, layers, count, out);
}

// Parses the layers and returns the colour separately, as 0 when there is none. A lone "none"
// gives an empty list instead of one blank layer.
bool parse_background(StyleSheet& sheet, const TokenList& list, CssValue& out, uint32_t& color) {
  color = 0;
  if (list.count == 1 && token_is(list.tokens[0], "none")) {
    out = make_list(VK_BACKGROUND, nullptr, 0);
    return true;
  }
  BgLayer layers[MAX_BG_LAYERS];
  int count = 0;
  bool have_color = false;
  TokenSpan s{list.tokens, list.count};
  int i = 0;
  // The bound includes s.end so that an empty list still enters once and fails the used check.
  // That check also rejects an empty layer between two commas.
  while (i <= s.end) {
    if (count == MAX_BG_LAYERS) return false;
    BgLayer& layer = layers[count++];
    layer = BgLayer{};
    bool have_position = false;
    int used = 0;
    while (i < s.end && s.tokens[i].kind != TOK_COMMA) {
      const CssToken& t = s.tokens[i];
      ++used;
      if (token_is(t, "none") || is_image_function(t)) {
        if (!parse_image(sheet, s, i, layer)) return false;
      } else if (is_delim(t, '/')) {
        ++i;
        if (!parse_bg_size(s, i, layer)) return false;
      } else if (is_repeat_keyword(t)) {
        parse_repeat(t, layer.repeat_x, layer.repeat_y);
        ++i;
      } else if (token_is(t, "padding-box") || token_is(t, "border-box") || token_is(t, "content-box") ||
                 token_is(t, "scroll") || token_is(t, "fixed") || token_is(t, "local")) {
        // Box and attachment keywords are accepted but leave the layer unchanged.
        ++i;
      } else if (!have_position && is_position_start(t)) {
        if (parse_position(s, i, layer.position_x, layer.position_y) <= 0) return false;
        have_position = true;
      } else {
        // Colour is the fallback once all other forms are ruled out. have_color lives outside the
        // layer loop, so the whole value may hold one colour; a second position in a layer also
        // ends up here and is refused as a colour.
        if (have_color || !parse_color_range(s.tokens, s.end, i, color)) return false;
        have_color = true;
      }
    }
    if (used == 0) return false;
    if (i == s.end) break;
    ++i;  // the comma
    if (i == s.end) return false;
  }
  if (!store_layers(sheet, layers, count, out)) return false;
  return true;
}

}  // namespace tui
