// linear-, radial- and conic-gradient() into a gradient record.
#include "css/ascii.hpp"
#include "css/basic_values.hpp"
#include "css/compound_values.hpp"
#include "css/sheet_alloc.hpp"
#include "css/vocabulary.hpp"

namespace tui {

namespace {

using css_ascii::ieq;

// Turns one gradient function in a token span into a Gradient record for the sheet. parse_gradient
// finds the closing parenthesis, lets the helper for that kind of gradient read an optional prefix
// and its comma, then reads colour stops until the arguments run out. The helpers share one index
// that moves past what they accept, so the order of the calls is the grammar. Stops written
// without a position carry this sentinel until fix_offsets replaces it, which must happen before
// the record is copied out.
constexpr float kUnsetOffset = -1e30f;
constexpr int kMaxGradientTokens = 128;

bool expect_comma(TokenSpan span, int& index) {
  if (index >= span.end || span.tokens[index].kind != TOK_COMMA) return false;
  ++index;
  return true;
}

// Reads tokens[index] unchecked, relying on parse_gradient having counted at least two argument
// tokens. With no direction it consumes nothing and leaves the angle at the record's default.
bool linear_direction(TokenSpan span, int& index, Gradient& gradient) {
  const CssToken& t = span.tokens[index];
  if (t.kind == TOK_DIMENSION && ieq(t.text, t.text_length, "deg")) {
    gradient.angle = t.number;
    ++index;
    return expect_comma(span, index);
  }
  if (!token_is(t, "to")) return true;  // no direction given
  ++index;
  int horizontal = -1, vertical = -1;  // degrees of the side
  int sides = 0;
  while (sides < 2 && index < span.end && span.tokens[index].kind == TOK_IDENT) {
    const uint16_t k = token_keyword(span.tokens[index]);
    if (k == KW_TOP || k == KW_BOTTOM) {
      // A second side on the same axis fails: "to top bottom" is refused, while "to top left" and
      // "to left top" both pass.
      if (vertical >= 0) return false;
      vertical = k == KW_TOP ? 0 : 180;
    } else if (k == KW_LEFT || k == KW_RIGHT) {
      if (horizontal >= 0) return false;
      horizontal = k == KW_RIGHT ? 90 : 270;
    } else {
      break;
    }
    ++sides, ++index;
  }
  if (sides == 0) return false;
  // One side gives its own angle, two give the diagonal: "to left top" holds 270 and 0 and becomes
  // 315, "to bottom right" holds 90 and 180 and becomes 135.
  if (vertical < 0) gradient.angle = static_cast<float>(horizontal);
  else if (horizontal < 0) gradient.angle = static_cast<float>(vertical);
  else if (vertical == 0) gradient.angle = horizontal == 90 ? 45.0f : 315.0f;
  else gradient.angle = horizontal == 90 ? 135.0f : 225.0f;
  return expect_comma(span, index);
}

bool radial_shape(TokenSpan span, int& index, Gradient& gradient) {
  bool any = false;
  // An identifier that is no shape word, such as a colour name, ends the prefix. The four size
  // keywords are accepted but change nothing in the record.
  while (index < span.end && span.tokens[index].kind == TOK_IDENT) {
    const CssToken& t = span.tokens[index];
    if (token_is(t, "circle")) gradient.circle = 1;
    else if (token_is(t, "ellipse")) gradient.circle = 0;
    else if (token_is(t, "closest-side") || token_is(t, "closest-corner") || token_is(t, "farthest-side") ||
             token_is(t, "farthest-corner")) {
    } else if (token_is(t, "at")) {
      ++index;
      if (parse_position(span, index, gradient.center_x, gradient.center_y) <= 0) return false;
      any = true;
      // parse_position has already moved the index past the centre, so the increment below must be
      // skipped.
      continue;
    } else {
      break;
    }
    ++index;
    any = true;
  }
  return !any || expect_comma(span, index);
}

bool conic_start(TokenSpan span, int& index, Gradient& gradient) {
  bool any = false;
  if (index < span.end && token_is(span.tokens[index], "from")) {
    ++index;
    if (index >= span.end || !parse_angle(span.tokens[index], gradient.angle)) return false;
    ++index;
    any = true;
  }
  if (index < span.end && token_is(span.tokens[index], "at")) {
    ++index;
    if (parse_position(span, index, gradient.center_x, gradient.center_y) <= 0) return false;
    any = true;
  }
  // Without a prefix the index already stands on the first colour, so no comma may be demanded.
  return !any || expect_comma(span, index);
}

// A stop position; 0 none, 1 read, -1 invalid.
int stop_position(TokenSpan span, int& index, bool conic, float& offset) {
  if (index >= span.end) return 0;
  const CssToken& t = span.tokens[index];
  if (t.kind == TOK_PERCENTAGE) {
    offset = t.number / 100.0f;
    ++index;
    return 1;
  }
  if (t.kind == TOK_NUMBER && t.number == 0) {
    offset = 0;
    ++index;
    return 1;
  }
  float deg;
  // An angle becomes a share of the full turn: 90deg gives 0.25. Outside conic gradients the token
  // stays unread and the result is 0.
  if (conic && t.kind == TOK_DIMENSION && parse_angle(t, deg)) {
    offset = deg / 360.0f;
    ++index;
    return 1;
  }
  if (t.kind == TOK_FUNCTION && ieq(t.text, t.text_length, "calc")) {
    LinearSum sum;
    if (!parse_calc_sum_at(span.tokens, span.end, index, sum)) return -1;
    // An offset is a plain fraction, so a calc() sum with any non-zero term besides the percentage
    // is invalid.
    for (int k = 0; k < LIN_TERMS; ++k)
      if (k != LIN_PERCENT && sum.coef[k] != 0) return -1;
    offset = sum.coef[LIN_PERCENT] / 100.0f;
    return 1;
  }
  return 0;
}

// Indexes the first and last stop directly, so the list must not be empty; the caller refuses
// fewer than two. Fixing both ends first gives every unset run a known offset on either side.
void fix_offsets(Gradient& gradient) {
  const int n = gradient.stop_count;
  if (gradient.stops[0].offset == kUnsetOffset) gradient.stops[0].offset = 0;
  if (gradient.stops[n - 1].offset == kUnsetOffset) gradient.stops[n - 1].offset = 1;
  int last_set = 0;
  for (int k = 1; k < n; ++k) {
    if (gradient.stops[k].offset == kUnsetOffset) continue;
    const int gap = k - last_set - 1;
    const float a = gradient.stops[last_set].offset, b = gradient.stops[k].offset;
    // Spreads the unset run evenly: with 0 and 0.9 around two unset stops, gap is 2 and they
    // become 0.3 and 0.6.
    for (int j = 1; j <= gap; ++j) gradient.stops[last_set + j].offset = a + (b - a) * j / (gap + 1);
    last_set = k;
  }
  // Offsets may not run backwards, so 0.5 followed by 0.2 becomes 0.5 and 0.5.
  for (int k = 1; k < n; ++k)
    if (gradient.stops[k].offset < gradient.stops[k - 1].offset)
      gradient.stops[k].offset = gradient.stops[k - 1].offset;
}

}  // namespace

bool parse_gradient(StyleSheet& sheet, TokenSpan span, int& index, const Gradient*& out) {
  const CssToken& f = span.tokens[index];
  const int close = matching_paren(span, index);  // one past the ")"
  if (close < 0) return false;
  // The span stops at the closing parenthesis: with the function at 0 and ")" at 8, close is 9,
  // s.end is 8 and inside is 7.
  TokenSpan s{span.tokens, close - 1};
  const int inside = s.end - (index + 1);
  if (inside < 2 || inside > kMaxGradientTokens) return false;
  Gradient g;
  int i = index + 1;
  if (ieq(f.text, f.text_length, "conic-gradient")) {
    g.conic = 1;
    g.angle = 0;
    if (!conic_start(s, i, g)) return false;
  } else if (ieq(f.text, f.text_length, "radial-gradient")) {
    g.radial = 1;
    if (!radial_shape(s, i, g)) return false;
  } else if (ieq(f.text, f.text_length, "linear-gradient")) {
    if (!linear_direction(s, i, g)) return false;
  } else {
    return false;
  }
  for (bool first = true; i < s.end || first; first = false) {
    if (!first && !expect_comma(s, i)) return false;
    uint32_t color;
    if (!parse_color_range(s.tokens, s.end, i, color)) return false;
    int positions = 0;
    // Two positions make two stops of one colour, so "red 10% 40%" stores red at 0.1 and at 0.4.
    for (; positions < 2; ++positions) {
      float offset;
      const int r = stop_position(s, i, g.conic, offset);
      if (r < 0) return false;
      if (r == 0) break;
      if (g.stop_count >= MAX_GRADIENT_STOPS) return false;
      g.stops[g.stop_count++] = {color, offset};
    }
    if (positions == 0) {
      if (g.stop_count >= MAX_GRADIENT_STOPS) return false;
      g.stops[g.stop_count++] = {color, kUnsetOffset};
    }
  }
  if (g.stop_count < 2) return false;
  fix_offsets(g);
  // out and index change only after the copy succeeds, so a failed parse leaves the caller's
  // position untouched.
  const Gradient* stored = sheet_copy(sheet, &g, 1);
  if (!stored) return false;
  out = stored;
  index = close;
  return true;
}

}  // namespace tui
