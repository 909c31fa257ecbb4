/*
 * Turns attribute text into numbers, lengths, colours and matrices for the SVG code. The readers
 * trim or skip leading space, return false for text they do not accept and leave the caller's
 * value as it was, so a bad attribute keeps the inherited or default one. Numbers and colours go
 * through the CSS parser, and transform lists are folded into one matrix by svg_multiply.
 */
#include "svg/svg_values.hpp"

#include <cmath>
#include <numbers>

#include "css/basic_values.hpp"
#include "css/tokenizer.hpp"
#include "svg/svg_image.hpp"
#include "svg/svg_markup.hpp"

namespace tui {
namespace {

constexpr int TRANSFORM_MAX_ARGUMENTS = 6;

// Only the first argument is folded to lower case, so the second must already be in lower case.
bool ascii_ieq(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (x != b[i]) return false;
  }
  return true;
}

float radians(float degrees) { return degrees * std::numbers::pi_v<float> / 180.0f; }

SvgMatrix transform_function(std::string_view name, const float* values, int count, bool& known) {
  SvgMatrix t;
  known = count > 0;
  if (name == "translate") {
    t.m[4] = values[0];
    t.m[5] = count > 1 ? values[1] : 0;
  } else if (name == "scale") {
    t.m[0] = values[0];
    t.m[3] = count > 1 ? values[1] : values[0];
  } else if (name == "rotate") {
    const float a = radians(values[0]);
    const float c = std::cos(a);
    const float s = std::sin(a);
    t.m[0] = c;
    t.m[1] = s;
    t.m[2] = -s;
    t.m[3] = c;
    // With a centre, the point is moved to the origin, turned and moved back. For rotate(90 10 0)
    // the result has offsets 10 and -10, which leave (10, 0) where it was.
    if (count == 3) {
      SvgMatrix to, back;
      to.m[4] = values[1];
      to.m[5] = values[2];
      back.m[4] = -values[1];
      back.m[5] = -values[2];
      t = svg_multiply(to, svg_multiply(t, back));
    }
  } else if (name == "skewX") {
    t.m[2] = std::tan(radians(values[0]));
  } else if (name == "skewY") {
    t.m[1] = std::tan(radians(values[0]));
  } else if (name == "matrix" && count == 6) {
    for (int i = 0; i < 6; ++i) t.m[i] = values[i];
  } else {
    known = false;
  }
  return t;
}

}  // namespace

// The result applies inner first and outer second. With a translation by 10 outside a scale of 2,
// x = 3 becomes 6 and then 16; the other way round it would be 26.
SvgMatrix svg_multiply(const SvgMatrix& outer, const SvgMatrix& inner) {
  const float* A = outer.m;
  const float* B = inner.m;
  SvgMatrix r;
  r.m[0] = A[0] * B[0] + A[2] * B[1];
  r.m[1] = A[1] * B[0] + A[3] * B[1];
  r.m[2] = A[0] * B[2] + A[2] * B[3];
  r.m[3] = A[1] * B[2] + A[3] * B[3];
  r.m[4] = A[0] * B[4] + A[2] * B[5] + A[4];
  r.m[5] = A[1] * B[4] + A[3] * B[5] + A[5];
  return r;
}

void svg_apply(const SvgMatrix& matrix, float x, float y, float* out_x, float* out_y) {
  *out_x = matrix.m[0] * x + matrix.m[2] * y + matrix.m[4];
  *out_y = matrix.m[1] * x + matrix.m[3] * y + matrix.m[5];
}

bool svg_matrix_finite(const SvgMatrix& matrix) {
  for (float v : matrix.m) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

std::string_view svg_trim(std::string_view text) {
  while (!text.empty() && svg_is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && svg_is_space(text.back())) text.remove_suffix(1);
  return text;
}

// Skips leading white space, and commas if allowed, then reads one number. The position moves only
// on success, so a caller can try something else from the same place.
bool svg_read_number(std::string_view text, std::size_t& pos, float& out, bool commas) {
  std::size_t q = pos;
  while (q < text.size() && (svg_is_space(text[q]) || (commas && text[q] == ','))) ++q;
  std::size_t consumed = 0;
  const float v = parse_number(text.data() + q, text.size() - q, consumed);
  if (consumed == 0) return false;
  out = v;
  pos = q + consumed;
  return true;
}

// Accepts a bare number or one with "px" directly after it. "12" and "12px" give 12, while "12em"
// and "50%" are refused.
bool svg_length(std::string_view value, float& out) {
  value = svg_trim(value);
  std::size_t p = 0;
  float v = 0;
  if (!svg_read_number(value, p, v, false)) return false;
  const std::string_view rest = value.substr(p);
  if (!rest.empty() && rest != "px") return false;
  out = v;
  return true;
}

// A percentage is returned as written, so "50%" gives 50 with the flag set, and scaling is up to
// the caller.
bool svg_number_or_percent(std::string_view value, float& out, bool& percent) {
  value = svg_trim(value);
  std::size_t p = 0;
  float v = 0;
  if (!svg_read_number(value, p, v, false)) return false;
  const std::string_view rest = svg_trim(value.substr(p));
  percent = rest == "%";
  if (!rest.empty() && !percent) return false;
  out = v;
  return true;
}

bool svg_colour(std::string_view value, std::uint32_t& out) {
  value = svg_trim(value);
  // Yields the marker value instead of a real colour, since the current colour is not known while
  // parsing.
  if (ascii_ieq(value, "currentcolor")) {
    out = SVG_CURRENT_COLOUR;
    return true;
  }
  TokenList list;
  if (!tokenize_value(value.data(), value.size(), list) || list.count == 0) return false;
  int index = 0;
  std::uint32_t colour = 0;
  // Every token must belong to the colour; anything left over rejects the value.
  if (!parse_color(list, index, colour) || index != list.count) return false;
  out = colour;
  return true;
}

// Multiplies the functions from left to right and then places the result inside the given matrix,
// so the right-most function acts on a point first: "translate(10) scale(2)" takes x = 3 to 16.
// Unknown functions are skipped, and a list that breaks off keeps the functions completed before
// that.
void svg_transform_list(std::string_view text, SvgMatrix& matrix) {
  std::size_t p = 0;
  SvgMatrix combined;
  while (p < text.size()) {
    while (p < text.size() && (svg_is_space(text[p]) || text[p] == ',')) ++p;
    const std::size_t name_start = p;
    while (p < text.size() && text[p] != '(') ++p;
    if (p >= text.size()) break;
    const std::string_view name = svg_trim(text.substr(name_start, p - name_start));
    ++p;
    float v[TRANSFORM_MAX_ARGUMENTS];
    int n = 0;
    float x = 0;
    while (n < TRANSFORM_MAX_ARGUMENTS && svg_read_number(text, p, x)) v[n++] = x;
    const std::size_t close = text.find(')', p);
    if (close == std::string_view::npos) break;
    p = close + 1;
    bool known = false;
    const SvgMatrix t = transform_function(name, v, n, known);
    if (!known) continue;
    const SvgMatrix next = svg_multiply(combined, t);
    // A step that overflows to infinity or NaN is left out, so the matrix stays usable for the
    // coordinates computed with it.
    if (svg_matrix_finite(next)) combined = next;
  }
  const SvgMatrix result = svg_multiply(matrix, combined);
  if (svg_matrix_finite(result)) matrix = result;
}

}  // namespace tui
