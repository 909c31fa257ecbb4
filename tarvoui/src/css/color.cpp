/*
 * Turns color tokens into one 32-bit value with alpha in the top byte, then red, green and blue.
 * parse_color_range picks a parser by token kind, and parse_color is the same entry for a whole
 * token list. The rgb and hsl forms collect their components first and finish in pack, which
 * clamps and rounds; color-mix calls back into parse_color_range for its two operands, so mixes
 * can nest. Each parser works on a local cursor or a single token, and both index and color change
 * only on success, which lets a caller try another reading of the same token.
 */
#include <cmath>
#include <string_view>

#include "css/ascii.hpp"
#include "css/basic_values.hpp"
#include "css/vocabulary.hpp"

namespace tui {

uint32_t named_color_lookup(std::string_view lower_name);

namespace {

using css_ascii::ieq;

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Clamping comes before the cast because converting an out-of-range double to an unsigned integer
// is undefined. Halves round up: 127.5 becomes 128.
uint32_t round_channel(double value) {
  if (!(value > 0)) return 0;  // also NaN
  if (value > 255) value = 255;
  return static_cast<uint32_t>(std::floor(value + 0.5));
}

// Channels are on a 0 to 255 scale but alpha is 0 to 1. Red with alpha 0.5 gives 0x80FF0000, since
// 127.5 rounds to 128. The first test also sends a NaN alpha to 0.
uint32_t pack(double r, double g, double b, double alpha01) {
  if (!(alpha01 > 0)) alpha01 = 0;
  if (alpha01 > 1) alpha01 = 1;
  return (round_channel(alpha01 * 255.0) << 24) | (round_channel(r) << 16) | (round_channel(g) << 8) |
         round_channel(b);
}

// The text holds digits only, without "#". Alpha is written last in the source but packed first:
// f008 becomes 0x88FF0000.
bool parse_hash(const CssToken& token, uint32_t& color) {
  const uint32_t n = token.text_length;
  if (n != 3 && n != 4 && n != 6 && n != 8) return false;
  int d[8];
  for (uint32_t i = 0; i < n; ++i)
    if ((d[i] = hex_digit(token.text[i])) < 0) return false;
  uint32_t r, g, b, a = 255;
  if (n <= 4) {
    // Multiplying by 17 repeats a hex digit, so 8 becomes 0x88 = 136 and f becomes 255.
    r = d[0] * 17, g = d[1] * 17, b = d[2] * 17;
    if (n == 4) a = d[3] * 17;
  } else {
    r = d[0] * 16 + d[1], g = d[2] * 16 + d[3], b = d[4] * 16 + d[5];
    if (n == 8) a = d[6] * 16 + d[7];
  }
  color = (a << 24) | (r << 16) | (g << 8) | b;
  return true;
}

// Component tokens of rgb()/hsl() up to ")" (commas and "/" skipped); index at the ")".
int read_components(const CssToken* tok, int end, int& index, const CssToken* out[4]) {
  int count = 0;
  for (; index < end; ++index) {
    const CssToken& t = tok[index];
    if (t.kind == TOK_CLOSE_PAREN) return count;
    if (t.kind == TOK_COMMA || is_delim(t, '/')) continue;
    if (count == 4) return -1;
    out[count++] = &t;
  }
  return -1;  // no ")"
}

// ok is only ever cleared here, so the caller must set it to true first. The result may lie
// outside 0 to 1; pack clamps it.
double alpha_of(const CssToken& token, bool& ok) {
  if (token.kind == TOK_NUMBER) return token.number;
  if (token.kind == TOK_PERCENTAGE) return token.number / 100.0;
  ok = false;
  return 0;
}

bool parse_rgb(const CssToken* tok, int end, int& index, uint32_t& color) {
  int i = index + 1;
  const CssToken* c[4];
  int n = read_components(tok, end, i, c);
  // This one test covers both too few components and the -1 returned for a fifth component or a
  // missing ")".
  if (n < 3) return false;
  double ch[3];
  for (int k = 0; k < 3; ++k) {
    // Each channel chooses its own form, so numbers and percentages may be mixed; 50% is 127.5.
    if (c[k]->kind == TOK_NUMBER) ch[k] = c[k]->number;
    else if (c[k]->kind == TOK_PERCENTAGE) ch[k] = c[k]->number * 255.0 / 100.0;
    else return false;
  }
  bool ok = true;
  double a = n == 4 ? alpha_of(*c[3], ok) : 1.0;
  if (!ok) return false;
  color = pack(ch[0], ch[1], ch[2], a);
  index = i + 1;
  return true;
}

bool parse_hsl(const CssToken* tok, int end, int& index, uint32_t& color) {
  int i = index + 1;
  const CssToken* c[4];
  int n = read_components(tok, end, i, c);
  if (n < 3) return false;
  double h;
  if (c[0]->kind == TOK_NUMBER) h = c[0]->number;
  else if (c[0]->kind == TOK_DIMENSION && ieq(c[0]->text, c[0]->text_length, "deg")) h = c[0]->number;
  else if (c[0]->kind == TOK_PERCENTAGE) h = c[0]->number / 100.0;
  else return false;
  double sl[2];
  for (int k = 0; k < 2; ++k) {
    if (c[k + 1]->kind != TOK_NUMBER && c[k + 1]->kind != TOK_PERCENTAGE) return false;
    sl[k] = c[k + 1]->number / 100.0;
    if (sl[k] < 0) sl[k] = 0;
    if (sl[k] > 1) sl[k] = 1;
  }
  bool ok = true;
  double a = n == 4 ? alpha_of(*c[3], ok) : 1.0;
  if (!ok) return false;
  // fmod keeps the sign of its input, so -120 stays -120 and needs the added turn to become 240.
  h = std::fmod(h, 360.0);
  if (h < 0) h += 360.0;
  const double s = sl[0], l = sl[1];
  // Standard HSL conversion: C is the spread between the strongest and weakest channel, X the
  // middle channel, and m lifts all three to the wanted lightness. For hue 120, saturation 1 and
  // lightness 0.5, C = 1, hp = 2, X = 0 and m = 0, which gives pure green.
  const double C = (1 - std::fabs(2 * l - 1)) * s;
  const double hp = h / 60.0;
  const double X = C * (1 - std::fabs(std::fmod(hp, 2.0) - 1));
  double r = 0, g = 0, b = 0;
  switch (static_cast<int>(hp)) {
    case 0: r = C, g = X; break;
    case 1: r = X, g = C; break;
    case 2: g = C, b = X; break;
    case 3: g = X, b = C; break;
    case 4: r = X, b = C; break;
    // Besides the last sixth of the circle, this catches hp equal to 6, reached when a tiny
    // negative hue rounds up to 360; X is 0 there, so the result is still red.
    default: r = C, b = X; break;
  }
  const double m = l - C / 2;
  color = pack((r + m) * 255, (g + m) * 255, (b + m) * 255, a);
  index = i + 1;
  return true;
}

bool parse_color_mix(const CssToken* tok, int end, int& index, uint32_t& color) {
  int i = index + 1;
  if (i + 1 >= end || !token_is(tok[i], "in") || !token_is(tok[i + 1], "srgb")) return false;
  i += 2;
  uint32_t col[2];
  double pct[2];
  bool has[2] = {false, false};
  for (int k = 0; k < 2; ++k) {
    if (i < end && tok[i].kind == TOK_COMMA) ++i;
    if (!parse_color_range(tok, end, i, col[k])) return false;
    if (i < end && tok[i].kind == TOK_PERCENTAGE) {
      pct[k] = tok[i].number;
      has[k] = true;
      ++i;
    }
  }
  if (i >= end || tok[i].kind != TOK_CLOSE_PAREN) return false;
  // A missing percentage is the rest of 100: red 25%, blue gives 25 and 75. Dividing by the sum
  // below then makes the weights total 1, so 30% and 10% weigh 0.75 and 0.25.
  if (!has[0] && !has[1]) pct[0] = pct[1] = 50;
  else if (!has[1]) pct[1] = 100 - pct[0];
  else if (!has[0]) pct[0] = 100 - pct[1];
  const double sum = pct[0] + pct[1];
  if (!(sum > 0)) return false;
  const double w1 = pct[0] / sum, w2 = pct[1] / sum;
  const double a1 = (col[0] >> 24) / 255.0, a2 = (col[1] >> 24) / 255.0;
  const double a = w1 * a1 + w2 * a2;
  double ch[3];
  for (int k = 0; k < 3; ++k) {
    const int shift = 16 - 8 * k;
    const double c1 = (col[0] >> shift) & 0xFF, c2 = (col[1] >> shift) & 0xFF;
    // Channels are weighted by their alpha and divided by the mixed alpha, so a fully transparent
    // operand lowers opacity without tinting the other color. When both are transparent, the test
    // avoids dividing by zero.
    ch[k] = a > 0 ? (c1 * a1 * w1 + c2 * a2 * w2) / a : 0;
  }
  color = pack(ch[0], ch[1], ch[2], a);
  index = i + 1;
  return true;
}

}  // namespace

bool parse_color_range(const CssToken* tok, int end, int& index, uint32_t& color) {
  if (index >= end) return false;
  const CssToken& t = tok[index];
  if (t.kind == TOK_FUNCTION) {
    if (ieq(t.text, t.text_length, "color-mix")) return parse_color_mix(tok, end, index, color);
    if (ieq(t.text, t.text_length, "rgb") || ieq(t.text, t.text_length, "rgba"))
      return parse_rgb(tok, end, index, color);
    if (ieq(t.text, t.text_length, "hsl") || ieq(t.text, t.text_length, "hsla"))
      return parse_hsl(tok, end, index, color);
    return false;
  }
  if (t.kind == TOK_HASH) {
    if (!parse_hash(t, color)) return false;
    ++index;
    return true;
  }
  if (t.kind == TOK_IDENT) {
    if (ieq(t.text, t.text_length, "currentcolor")) {
      color = COLOR_CURRENT;
    } else if (ieq(t.text, t.text_length, "transparent")) {
      color = COLOR_TRANSPARENT;
    } else {
      // Longer names cannot fit the buffer and are refused before the copy. The lookup gets a
      // lower-case view with an explicit length, so no terminator is written; 0 means the name is
      // unknown.
      if (t.text_length > 23) return false;
      char buf[24];
      for (uint32_t k = 0; k < t.text_length; ++k) buf[k] = css_ascii::lower(t.text[k]);
      uint32_t c = named_color_lookup(std::string_view(buf, t.text_length));
      if (c == 0) return false;
      color = c;
    }
    ++index;
    return true;
  }
  return false;
}

bool parse_color(const TokenList& list, int& index, uint32_t& color) {
  return parse_color_range(list.tokens, list.count, index, color);
}

}  // namespace tui
