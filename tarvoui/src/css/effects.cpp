// Shadows, transforms and filters.
#include <cmath>

#include "css/ascii.hpp"
#include "css/basic_values.hpp"
#include "css/compound_values.hpp"
#include "css/sheet_alloc.hpp"
#include "css/vocabulary.hpp"

namespace tui {

namespace {

using css_ascii::ieq;

// A length that must come out in px (absolute units and a bare 0 convert).
bool px_length(const CssToken& token, float& px) {
  CssLength l;
  if (!parse_length(token, l) || l.unit != UNIT_PX) return false;
  px = l.value;
  return true;
}

template <class T>
bool store(StyleSheet& sheet, uint8_t kind, const T* items, int count, CssValue& out) {
  // For "none" this runs with a null source and a count of 0, and out becomes an empty list of the
  // given kind.
  const T* stored = sheet_copy(sheet, items, static_cast<size_t>(count));
  if (!stored) return false;
  out = make_list(kind, stored, count);
  return true;
}

bool single_none(const TokenList& list) { return list.count == 1 && token_is(list.tokens[0], "none"); }

}  // namespace

// Each pass of the outer loop reads one comma-separated shadow. Lengths, color and "inset" may
// come in any order, and only the order among the lengths matters: "red 2px 4px 8px" gives x 2, y
// 4, blur 8 and spread 0.
bool parse_shadows(StyleSheet& sheet, const TokenList& list, CssValue& out) {
  if (single_none(list)) return store<Shadow>(sheet, VK_SHADOWS, nullptr, 0, out);
  Shadow items[MAX_SHADOWS];
  int count = 0;
  int i = 0;
  const int end = list.count;
  while (true) {
    if (count == MAX_SHADOWS) return false;
    Shadow& sh = items[count++];
    sh = Shadow{};
    bool inset = false, have_color = false;
    float lengths[4];
    int n = 0;
    while (i < end && list.tokens[i].kind != TOK_COMMA) {
      const CssToken& t = list.tokens[i];
      if (token_is(t, "inset")) {
        if (inset) return false;
        inset = true;
        ++i;
        continue;
      }
      float px;
      if (px_length(t, px)) {
        if (n == 4) return false;
        lengths[n++] = px;
        ++i;
        continue;
      }
      // The color parser moves i itself, past the whole function, so commas inside rgb() never
      // reach the loop's comma test. A second color fails.
      if (!have_color && parse_color_range(list.tokens, end, i, sh.color)) {
        have_color = true;
        continue;
      }
      return false;
    }
    // Both offsets are required, which also rejects an empty entry between two commas.
    if (n < 2) return false;
    sh.x = lengths[0];
    sh.y = lengths[1];
    // A negative blur becomes 0, while a negative spread is kept.
    sh.blur = n > 2 && lengths[2] > 0 ? lengths[2] : 0;
    sh.spread = n > 3 ? lengths[3] : 0;
    sh.inset = inset;
    if (i == end) break;
    ++i;
    // A comma must be followed by another shadow, so a trailing one makes the whole value fail.
    if (i == end) return false;
  }
  return store(sheet, VK_SHADOWS, items, count, out);
}

namespace {

constexpr int kMaxTransformArgs = 6;

// Maps one function to an op with two operands, or to a matrix. Names match in any letter case.
// The op is reset first, so operands a function does not mention keep their defaults.
bool transform_function(const CssToken& function, const CssToken* const* args, int arg_count, TransformOp& op) {
  auto name = [&](const char* expected) { return ieq(function.text, function.text_length, expected); };
  auto number = [&](int arg, float& out) {
    if (args[arg]->kind != TOK_NUMBER) return false;
    out = args[arg]->number;
    return true;
  };
  op = TransformOp{};
  // A third argument is accepted for the 3d form but not read. With one argument the vertical
  // shift is 0.
  if (name("translate") || name("translate3d")) {
    if (arg_count < 1 || arg_count > 3) return false;
    op.op = TF_TRANSLATE;
    if (!parse_length(*args[0], op.first)) return false;
    op.second = {0, UNIT_PX};
    if (arg_count >= 2 && !parse_length(*args[1], op.second)) return false;
    return true;
  }
  if (name("translatex") || name("translatey")) {
    if (arg_count != 1) return false;
    op.op = TF_TRANSLATE;
    CssLength l;
    if (!parse_length(*args[0], l)) return false;
    // The last letter of the name picks the axis; the other axis gets a zero shift.
    const bool is_x = css_ascii::lower(function.text[function.text_length - 1]) == 'x';
    op.first = is_x ? l : CssLength{0, UNIT_PX};
    op.second = is_x ? CssLength{0, UNIT_PX} : l;
    return true;
  }
  // Depth has no effect in a flat layout, so these become a shift of zero and the list stays
  // valid. Their arguments are not examined.
  if (name("translatez") || name("perspective")) {
    op.op = TF_TRANSLATE;
    op.first = op.second = {0, UNIT_PX};
    return true;
  }
  if (name("scale") || name("scale3d")) {
    if (arg_count < 1 || arg_count > 3) return false;
    op.op = TF_SCALE;
    if (!number(0, op.first.value)) return false;
    // One factor scales both axes, so scale(2) stores 2 and 2; a second argument then overwrites
    // the second.
    op.second.value = op.first.value;
    if (arg_count >= 2 && !number(1, op.second.value)) return false;
    return true;
  }
  if (name("scalex") || name("scaley")) {
    if (arg_count != 1) return false;
    op.op = TF_SCALE;
    float v;
    if (!number(0, v)) return false;
    const bool is_x = css_ascii::lower(function.text[function.text_length - 1]) == 'x';
    // The axis that is not named gets 1, which leaves its size unchanged, where 0 would collapse
    // it.
    op.first.value = is_x ? v : 1;
    op.second.value = is_x ? 1 : v;
    return true;
  }
  if (name("rotate") || name("rotatez")) {
    op.op = TF_ROTATE;
    return arg_count == 1 && parse_angle(*args[0], op.first.value);
  }
  if (name("skew") || name("skewx")) {
    if (arg_count < 1 || arg_count > 2) return false;
    op.op = TF_SKEW;
    if (!parse_angle(*args[0], op.first.value)) return false;
    return arg_count < 2 || parse_angle(*args[1], op.second.value);
  }
  if (name("skewy")) {
    op.op = TF_SKEW;
    return arg_count == 1 && parse_angle(*args[0], op.second.value);
  }
  if (name("matrix")) {
    // The four-value form leaves the last two entries as the reset set them.
    if (arg_count != 4 && arg_count != 6) return false;
    op.op = TF_MATRIX;
    for (int k = 0; k < arg_count; ++k)
      if (!number(k, op.matrix[k])) return false;
    return true;
  }
  return false;
}

// Reads the arguments of the function at index (commas skipped) up to its ")".
int function_args(TokenSpan span, int& index, const CssToken* args[], int capacity) {
  // close is one past the ")", so the loop ends before close - 1. In scale(2, 3) the function is
  // token 0 and close is 5; tokens 1 to 3 are visited and the comma is dropped, leaving two
  // arguments. args points into the span's tokens, which must outlive its use.
  const int close = matching_paren(span, index);
  if (close < 0) return -1;
  int n = 0;
  for (int k = index + 1; k < close - 1; ++k) {
    if (span.tokens[k].kind == TOK_COMMA) continue;
    if (n == capacity) return -1;
    args[n++] = &span.tokens[k];
  }
  index = close;
  return n;
}

}  // namespace

bool parse_transform_list(StyleSheet& sheet, const TokenList& list, CssValue& out) {
  TransformOp ops[MAX_TRANSFORMS];
  int count = 0;
  TokenSpan s{list.tokens, list.count};
  int i = 0;
  while (i < s.end) {
    const CssToken& f = s.tokens[i];
    // Testing the count here keeps the later ops[count++] within the array. Anything other than a
    // function between entries, a comma included, fails.
    if (f.kind != TOK_FUNCTION || count == MAX_TRANSFORMS) return false;
    const CssToken* args[kMaxTransformArgs];
    const int n = function_args(s, i, args, kMaxTransformArgs);
    if (n < 0 || !transform_function(f, args, n, ops[count++])) return false;
  }
  if (count == 0) return false;
  return store(sheet, VK_TRANSFORMS, ops, count, out);
}

// The single properties produce the same one-entry transform list as the function form. Any
// property other than translate and rotate is read as a scale.
bool parse_single_transform(StyleSheet& sheet, int property, const TokenList& list, CssValue& out) {
  TransformOp op;
  const int n = list.count;
  const CssToken* t = list.tokens;
  if (property == P_TRANSLATE) {
    if (n < 1 || n > 3) return false;
    op.op = TF_TRANSLATE;
    if (!parse_length(t[0], op.first)) return false;
    op.second = {0, UNIT_PX};
    if (n >= 2 && !parse_length(t[1], op.second)) return false;
  } else if (property == P_ROTATE) {
    op.op = TF_ROTATE;
    if (n != 1 || !parse_angle(t[0], op.first.value)) return false;
  } else {
    if (n < 1 || n > 3 || t[0].kind != TOK_NUMBER) return false;
    op.op = TF_SCALE;
    // Both axes start from the first number, so "2" scales evenly and "2 3" replaces only the
    // second.
    op.first.value = op.second.value = t[0].number;
    if (n >= 2) {
      if (t[1].kind != TOK_NUMBER) return false;
      op.second.value = t[1].number;
    }
  }
  return store(sheet, VK_TRANSFORMS, &op, 1, out);
}

// Each filter function becomes one op, kept in source order. In blur(4px) the function is token 0,
// close is 3, the argument range is token 1 alone and nargs is 1. Commas count as tokens here, so
// filters taking one argument refuse them.
bool parse_filters(StyleSheet& sheet, const TokenList& list, CssValue& out) {
  if (single_none(list)) return store<FilterOp>(sheet, VK_FILTERS, nullptr, 0, out);
  FilterOp ops[MAX_FILTERS];
  int count = 0;
  TokenSpan s{list.tokens, list.count};
  int i = 0;
  while (i < s.end) {
    const CssToken& f = s.tokens[i];
    if (f.kind != TOK_FUNCTION || count == MAX_FILTERS) return false;
    const int close = matching_paren(s, i);
    if (close < 0) return false;
    const int a0 = i + 1, a_end = close - 1;
    const int nargs = a_end - a0;
    FilterOp& op = ops[count++];
    op = FilterOp{};
    auto name = [&](const char* expected) { return ieq(f.text, f.text_length, expected); };
    if (name("blur")) {
      op.kind = 1;
      op.amount = 0;
      // An empty blur() is valid and keeps the amount of 0.
      if (nargs > 1) return false;
      if (nargs == 1 && !px_length(s.tokens[a0], op.amount)) return false;
      if (op.amount < 0) op.amount = 0;
    } else if (name("hue-rotate")) {
      op.kind = 9;
      op.amount = 0;
      if (nargs > 1) return false;
      if (nargs == 1 && !parse_angle(s.tokens[a0], op.amount)) return false;
    } else if (name("drop-shadow")) {
      op.kind = 10;
      float lengths[3];
      int n = 0;
      // The loop has no step of its own: a length advances k by one, and the color parser advances
      // it past the color. Its range ends at a_end, so a color cannot run into the closing ")".
      for (int k = a0; k < a_end;) {
        float px;
        if (px_length(s.tokens[k], px)) {
          if (n == 3) return false;
          lengths[n++] = px;
          ++k;
        } else if (!parse_color_range(s.tokens, a_end, k, op.color)) {
          return false;
        }
      }
      if (n < 2) return false;
      op.x = lengths[0];
      op.y = lengths[1];
      // The optional third length is the blur and shares the amount field with the other filters;
      // negative values become 0.
      op.amount = n == 3 && lengths[2] > 0 ? lengths[2] : 0;
    } else {
      static constexpr struct { const char* name; uint8_t kind; } kAmount[] = {
          {"brightness", 2}, {"contrast", 3}, {"grayscale", 4}, {"saturate", 5},
          {"invert", 6},     {"opacity", 7},  {"sepia", 8}};
      // Kind 0 marks a name missing from the table. Kinds 1, 9 and 10 are absent because the
      // branches above set them.
      op.kind = 0;
      for (const auto& e : kAmount)
        if (name(e.name)) op.kind = e.kind;
      if (op.kind == 0 || nargs > 1) return false;
      // Without an argument the amount is 1, so grayscale() equals grayscale(100%). 50% and 0.5
      // store the same value; there is a floor at 0 but no upper limit here.
      op.amount = 1;
      if (nargs == 1) {
        const CssToken& a = s.tokens[a0];
        if (a.kind == TOK_NUMBER) op.amount = a.number;
        else if (a.kind == TOK_PERCENTAGE) op.amount = a.number / 100.0f;
        else return false;
        if (op.amount < 0) op.amount = 0;
      }
    }
    // close is already past the ")", so the next pass starts at the following function.
    i = close;
  }
  if (count == 0) return false;
  return store(sheet, VK_FILTERS, ops, count, out);
}

}  // namespace tui
