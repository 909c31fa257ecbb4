#include "css/basic_values.hpp"

#include <cmath>
#include <limits>

#include "css/ascii.hpp"

namespace tui {

using css_ascii::ieq;

int32_t saturate_to_int(float v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0f) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

bool parse_length(const CssToken& t, CssLength& out) {
  if (t.kind == TOK_NUMBER) {
    if (t.number != 0) return false;
    out = {0, UNIT_PX};
    return true;
  }
  if (t.kind == TOK_PERCENTAGE) {
    out = {t.number, UNIT_PERCENT};
    return true;
  }
  if (t.kind != TOK_DIMENSION) return false;
  const char* u = t.text;
  const uint32_t n = t.text_length;
  const float v = t.number;
  float r;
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
  if (!std::isfinite(r)) return false;
  out = {r, unit};
  return true;
}

bool parse_angle(const CssToken& t, float& deg) {
  if (t.kind == TOK_NUMBER) {
    if (t.number != 0) return false;
    deg = 0;
    return true;
  }
  if (t.kind != TOK_DIMENSION) return false;
  float r;
  if (ieq(t.text, t.text_length, "deg")) r = t.number;
  else if (ieq(t.text, t.text_length, "turn")) r = t.number * 360.0f;
  else if (ieq(t.text, t.text_length, "rad")) r = t.number * 57.29578f;
  else if (ieq(t.text, t.text_length, "grad")) r = t.number * 0.9f;
  else return false;
  if (!std::isfinite(r)) return false;
  deg = r;
  return true;
}

bool parse_time(const CssToken& t, float& ms) {
  if (t.kind != TOK_DIMENSION) return false;
  float r;
  if (ieq(t.text, t.text_length, "ms")) r = t.number;
  else if (ieq(t.text, t.text_length, "s")) r = t.number * 1000.0f;
  else return false;
  if (!std::isfinite(r)) return false;
  ms = r;
  return true;
}

}  // namespace tui
