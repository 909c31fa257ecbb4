/*
 * Turns single CSS tokens into lengths, angles and times in a few base units, and floats into
 * integers. Each parser checks the token kind, matches the unit without regard to case and scales
 * into a local, so a false return leaves the caller's value untouched. Absolute lengths become
 * pixels, while percentages, em, rem, vw and vh keep their own unit.
 */
#include "css/basic_values.hpp"

#include <cmath>
#include <limits>

#include "css/ascii.hpp"

namespace tui {

using css_ascii::ieq;

int32_t saturate_to_int(float value) {
  if (std::isnan(value)) return 0;
  // The float literal rounds up to 2147483648, so this catches every value too large for the cast,
  // whose result would be undefined.
  if (value >= 2147483647.0f) return std::numeric_limits<int32_t>::max();
  if (value <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

bool parse_length(const CssToken& token, CssLength& out) {
  if (token.kind == TOK_NUMBER) {
    // Only zero may go without a unit.
    if (token.number != 0) return false;
    out = {0, UNIT_PX};
    return true;
  }
  if (token.kind == TOK_PERCENTAGE) {
    out = {token.number, UNIT_PERCENT};
    return true;
  }
  if (token.kind != TOK_DIMENSION) return false;
  const char* u = token.text;
  const uint32_t n = token.text_length;
  const float v = token.number;
  float r;
  // Units that do not set their own end up as pixels: 12pt becomes 12 * 4 / 3 = 16.
  uint32_t unit = UNIT_PX;
  if (ieq(u, n, "px")) r = v;
  else if (ieq(u, n, "em")) r = v, unit = UNIT_EM;
  else if (ieq(u, n, "rem")) r = v, unit = UNIT_REM;
  else if (ieq(u, n, "vw")) r = v, unit = UNIT_VW;
  else if (ieq(u, n, "vh")) r = v, unit = UNIT_VH;
  else if (ieq(u, n, "ch")) r = v * 0.5f, unit = UNIT_EM;
  else if (ieq(u, n, "pt")) r = v * 4.0f / 3.0f;
  else if (ieq(u, n, "pc")) r = v * 16.0f;
  else if (ieq(u, n, "in")) r = v * 96.0f;
  else if (ieq(u, n, "cm")) r = static_cast<float>(v * 96.0 / 2.54);
  else if (ieq(u, n, "mm")) r = static_cast<float>(v * 96.0 / 25.4);
  else return false;
  // Scaling can push a huge number to infinity even when the token's own value was finite.
  if (!std::isfinite(r)) return false;
  out = {r, unit};
  return true;
}

bool parse_angle(const CssToken& token, float& deg) {
  if (token.kind == TOK_NUMBER) {
    if (token.number != 0) return false;
    deg = 0;
    return true;
  }
  if (token.kind != TOK_DIMENSION) return false;
  float r;
  if (ieq(token.text, token.text_length, "deg")) r = token.number;
  else if (ieq(token.text, token.text_length, "turn")) r = token.number * 360.0f;
  else if (ieq(token.text, token.text_length, "rad")) r = token.number * 57.29578f;
  else if (ieq(token.text, token.text_length, "grad")) r = token.number * 0.9f;
  else return false;
  if (!std::isfinite(r)) return false;
  deg = r;
  return true;
}

bool parse_time(const CssToken& token, float& milliseconds) {
  // Unlike lengths and angles, a time needs its unit even when it is zero.
  if (token.kind != TOK_DIMENSION) return false;
  float r;
  if (ieq(token.text, token.text_length, "ms")) r = token.number;
  else if (ieq(token.text, token.text_length, "s")) r = token.number * 1000.0f;
  else return false;
  if (!std::isfinite(r)) return false;
  milliseconds = r;
  return true;
}

}  // namespace tui
