// calc(), min(), max() and clamp() over lengths: each argument is a linear sum
// of px, %, em, rem, vw and vh that the cascade and layout resolve later.
#include <cmath>

#include "css/ascii.hpp"
#include "css/basic_values.hpp"
#include "css/sheet_alloc.hpp"

namespace tui {

namespace {

using css_ascii::ieq;

// Nesting counts from 0 inside the outer function, so eight levels of inner parentheses or calc()
// parse and a ninth fails. This bounds the recursion through sum, product and factor.
constexpr int kMaxCalcDepth = 8;

// Recursive descent over the tokens from i up to end: sum takes + and -, product takes * and /,
// factor takes one operand, so 1px + 2px * 3 gives 7px. The three share i and move it past what
// they consume. After a failure i may stand mid-expression, so callers drop the parser instead of
// resuming.
struct CalcParser {
  const CssToken* tok;
  int end;
  int i;

  bool sum(LinearSum& out, int depth);
  bool product(LinearSum& out, int depth);
  bool factor(LinearSum& out, int depth);
};

void scale(LinearSum& sum, float factor) {
  for (float& c : sum.coef) c *= factor;
  sum.number *= factor;
}

// Overflow shows up as infinity: 1e30px * 1e30 does not fit a float, and this check turns it into
// a parse failure before it can reach a stored expression.
bool finite(const LinearSum& sum) {
  for (float c : sum.coef)
    if (!std::isfinite(c)) return false;
  return std::isfinite(sum.number);
}

// A plain number has no unit to add to, so 10px + 0 fails, and so does 2 + 3. Numbers can only
// scale a term through product.
bool add(LinearSum& sum, const LinearSum& addend, float sign) {
  if (sum.is_number || addend.is_number) return false;
  for (int k = 0; k < LIN_TERMS; ++k) sum.coef[k] += sign * addend.coef[k];
  return true;
}

bool length_term(const CssToken& token, LinearSum& out) {
  CssLength l;
  if (!parse_length(token, l)) return false;
  out = LinearSum{};
  switch (l.unit) {
    case UNIT_PX: out.coef[LIN_PX] = l.value; break;
    case UNIT_PERCENT: out.coef[LIN_PERCENT] = l.value; break;
    case UNIT_EM: out.coef[LIN_EM] = l.value; break;
    case UNIT_REM: out.coef[LIN_REM] = l.value; break;
    case UNIT_VW: out.coef[LIN_VW] = l.value; break;
    case UNIT_VH: out.coef[LIN_VH] = l.value; break;
    default: return false;
  }
  return true;
}

bool CalcParser::sum(LinearSum& out, int depth) {
  if (!product(out, depth)) return false;
  while (i < end && (is_delim(tok[i], '+') || is_delim(tok[i], '-'))) {
    const float sign = tok[i].delim == '-' ? -1.0f : 1.0f;
    ++i;
    LinearSum rhs;
    if (!product(rhs, depth) || !add(out, rhs, sign)) return false;
  }
  // "10px -5px": the sign went into the number token.
  while (i < end && (tok[i].kind == TOK_PERCENTAGE || tok[i].kind == TOK_DIMENSION) &&
         tok[i].source_length > 0 && (tok[i].source[0] == '+' || tok[i].source[0] == '-')) {
    LinearSum rhs;
    // The token's value is already signed, so it is added with a factor of 1: 10 and -5 make 5px.
    if (!length_term(tok[i], rhs) || !add(out, rhs, 1.0f)) return false;
    ++i;
  }
  return finite(out);
}

bool CalcParser::product(LinearSum& out, int depth) {
  if (!factor(out, depth)) return false;
  while (i < end && (is_delim(tok[i], '*') || is_delim(tok[i], '/'))) {
    const bool divide = tok[i].delim == '/';
    ++i;
    LinearSum rhs;
    if (!factor(rhs, depth)) return false;
    if (divide) {
      // The divisor must be a plain number; zero is refused before the reciprocal is taken.
      if (!rhs.is_number || rhs.number == 0) return false;
      scale(out, 1.0f / rhs.number);
    } else if (rhs.is_number) {
      scale(out, rhs.number);
    } else if (out.is_number) {
      // With the number on the left, it must be saved before out is overwritten: 2 * 10px keeps k
      // = 2, copies 10px, then scales to 20px.
      const float k = out.number;
      out = rhs;
      scale(out, k);
    } else {
      return false;
    }
  }
  return finite(out);
}

bool CalcParser::factor(LinearSum& out, int depth) {
  if (i >= end) return false;
  const CssToken& t = tok[i];
  const bool paren = t.kind == TOK_OPEN_PAREN;
  if (paren || (t.kind == TOK_FUNCTION && ieq(t.text, t.text_length, "calc"))) {
    if (depth + 1 > kMaxCalcDepth) return false;
    ++i;
    if (!sum(out, depth + 1)) return false;
    if (i >= end || tok[i].kind != TOK_CLOSE_PAREN) return false;
    ++i;
    return true;
  }
  if (t.kind == TOK_NUMBER) {
    out = LinearSum{};
    out.number = t.number;
    out.is_number = true;
    ++i;
    return true;
  }
  if (!length_term(t, out)) return false;
  ++i;
  return true;
}

void store(float (&dst)[LIN_TERMS], const LinearSum& sum) {
  for (int k = 0; k < LIN_TERMS; ++k) dst[k] = sum.coef[k];
}

}  // namespace

// Reads one calc() inside a longer token run, so tokens may follow it. index must stand on the
// function token and moves past the ")" only on success. A result without a unit, such as calc(2 *
// 3), is refused.
bool parse_calc_sum_at(const CssToken* tokens, int end, int& index, LinearSum& out) {
  if (index >= end || tokens[index].kind != TOK_FUNCTION || !ieq(tokens[index].text, tokens[index].text_length, "calc"))
    return false;
  CalcParser p{tokens, end, index + 1};
  if (!p.sum(out, 0) || out.is_number) return false;
  if (p.i >= end || tokens[p.i].kind != TOK_CLOSE_PAREN) return false;
  index = p.i + 1;
  return true;
}

bool parse_length_function(StyleSheet& sheet, const TokenList& list, CssValue& out) {
  if (list.count < 2 || list.tokens[0].kind != TOK_FUNCTION ||
      list.tokens[list.count - 1].kind != TOK_CLOSE_PAREN)
    return false;
  const CssToken& f = list.tokens[0];
  uint32_t mode;
  int args;
  if (ieq(f.text, f.text_length, "calc")) mode = 0, args = 1;
  else if (ieq(f.text, f.text_length, "min")) mode = 1, args = 2;
  else if (ieq(f.text, f.text_length, "max")) mode = 2, args = 2;
  else if (ieq(f.text, f.text_length, "clamp")) mode = 3, args = 3;
  else return false;
  // The parser's range stops before the final ")", so after the last argument its cursor must
  // equal last. Extra arguments, as in min(1px, 2px, 3px), leave it short and fail.
  const int last = list.count - 1;
  CalcParser p{list.tokens, last, 1};
  LinearSum sums[3];
  for (int k = 0; k < args; ++k) {
    if (k > 0) {
      if (p.i >= last || list.tokens[p.i].kind != TOK_COMMA) return false;
      ++p.i;
    }
    if (!p.sum(sums[k], 0) || sums[k].is_number) return false;
  }
  if (p.i != last) return false;
  // Allocation waits until every argument has parsed, so malformed input takes nothing from the
  // sheet.
  auto* e = static_cast<LengthExpr*>(sheet_calloc(sheet, sizeof(LengthExpr), alignof(LengthExpr)));
  if (!e) return false;
  e->mode = mode;
  // clamp(min, preferred, max) keeps its minimum in A, maximum in B, preferred value in C.
  store(e->a, sums[0]);
  if (args == 2) store(e->b, sums[1]);
  // clamp(10px, 50%, 300px) parses into sums 0, 1 and 2, and is stored as a = 10px, b = 300px, c =
  // 50%.
  if (args == 3) store(e->b, sums[2]), store(e->c, sums[1]);
  out = CssValue{};
  out.kind = VK_LENGTH_EXPR;
  out.pointer = e;
  return true;
}

}  // namespace tui
