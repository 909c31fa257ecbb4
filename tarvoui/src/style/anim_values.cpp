// The animatable properties: where they live in the record, equality, interpolation, easing.
#include <cmath>
#include <cstring>

#include "css/vocabulary.hpp"
#include "style/animations.hpp"

namespace tui {
namespace {

// property, value kind, a change relayouts, inherited (a change restyles the subtree)
constexpr AnimatableProperty ROWS[ANIMATABLE_COUNT] = {
    {P_WIDTH,                        ANIM_LENGTH,    true,  false},
    {P_HEIGHT,                       ANIM_LENGTH,    true,  false},
    {P_MIN_WIDTH,                    ANIM_LENGTH,    true,  false},
    {P_MIN_HEIGHT,                   ANIM_LENGTH,    true,  false},
    {P_MAX_WIDTH,                    ANIM_LENGTH,    true,  false},
    {P_MAX_HEIGHT,                   ANIM_LENGTH,    true,  false},
    {P_MARGIN_TOP,                   ANIM_LENGTH,    true,  false},
    {P_MARGIN_RIGHT,                 ANIM_LENGTH,    true,  false},
    {P_MARGIN_BOTTOM,                ANIM_LENGTH,    true,  false},
    {P_MARGIN_LEFT,                  ANIM_LENGTH,    true,  false},
    {P_PADDING_TOP,                  ANIM_LENGTH,    true,  false},
    {P_PADDING_RIGHT,                ANIM_LENGTH,    true,  false},
    {P_PADDING_BOTTOM,               ANIM_LENGTH,    true,  false},
    {P_PADDING_LEFT,                 ANIM_LENGTH,    true,  false},
    {P_TOP,                          ANIM_LENGTH,    true,  false},
    {P_RIGHT,                        ANIM_LENGTH,    true,  false},
    {P_BOTTOM,                       ANIM_LENGTH,    true,  false},
    {P_LEFT,                         ANIM_LENGTH,    true,  false},
    {P_FLEX_GROW,                    ANIM_FLOAT,     true,  false},
    {P_FLEX_SHRINK,                  ANIM_FLOAT,     true,  false},
    {P_FLEX_BASIS,                   ANIM_LENGTH,    true,  false},
    {P_ROW_GAP,                      ANIM_LENGTH,    true,  false},
    {P_COLUMN_GAP,                   ANIM_LENGTH,    true,  false},
    {P_BORDER_TOP_WIDTH,             ANIM_FLOAT,     true,  false},
    {P_BORDER_RIGHT_WIDTH,           ANIM_FLOAT,     true,  false},
    {P_BORDER_BOTTOM_WIDTH,          ANIM_FLOAT,     true,  false},
    {P_BORDER_LEFT_WIDTH,            ANIM_FLOAT,     true,  false},
    {P_FONT_SIZE,                    ANIM_FLOAT,     true,  true},
    {P_FONT_WEIGHT,                  ANIM_FLOAT,     true,  true},
    {P_LINE_HEIGHT,                  ANIM_LENGTH,    true,  true},
    {P_COLOR,                        ANIM_COLOR,     false, true},
    {P_BACKGROUND_COLOR,             ANIM_COLOR,     false, false},
    {P_BORDER_TOP_COLOR,             ANIM_COLOR,     false, false},
    {P_BORDER_RIGHT_COLOR,           ANIM_COLOR,     false, false},
    {P_BORDER_BOTTOM_COLOR,          ANIM_COLOR,     false, false},
    {P_BORDER_LEFT_COLOR,            ANIM_COLOR,     false, false},
    {P_BORDER_TOP_LEFT_RADIUS,       ANIM_LENGTH,    false, false},
    {P_BORDER_TOP_RIGHT_RADIUS,      ANIM_LENGTH,    false, false},
    {P_BORDER_BOTTOM_RIGHT_RADIUS,   ANIM_LENGTH,    false, false},
    {P_BORDER_BOTTOM_LEFT_RADIUS,    ANIM_LENGTH,    false, false},
    {P_OPACITY,                      ANIM_FLOAT,     false, false},
    {P_TRANSFORM,                    ANIM_TRANSFORM, false, false},
};

void* field_of(ComputedStyle& style, int index) {
  StyleLayout& l = style.layout;
  StylePaint& p = style.paint;
  if (index <= 5) {
    CssLength* sizes[6] = {&l.width, &l.height, &l.min_width, &l.min_height, &l.max_width, &l.max_height};
    return sizes[index];
  }
  if (index <= 9) return &l.margin[index - 6];
  if (index <= 13) return &l.padding[index - 10];
  if (index <= 17) return &l.inset[index - 14];
  switch (index) {
    case 18: return &l.flex_grow;
    case 19: return &l.flex_shrink;
    case 20: return &l.flex_basis;
    case 21: return &l.row_gap;
    case 22: return &l.column_gap;
    case 27: return &l.font_size;
    case 28: return &l.font_weight;
    case 29: return &l.line_height;
    case 30: return &p.color;
    case 31: return &p.background_color;
    case 40: return &p.opacity;
    default: break;
  }
  if (index >= 23 && index <= 26) return &l.border_width[index - 23];
  if (index >= 32 && index <= 35) return &p.border_color[index - 32];
  if (index >= 36 && index <= 39) return &p.radius[index - 36];
  return nullptr;
}

bool same_op(const TransformOp& a, const TransformOp& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TransformOp identity_of(std::uint32_t op) {
  TransformOp t{};
  t.op = op;
  if (op == TF_SCALE) {
    t.first.value = 1;
    t.second.value = 1;
  } else if (op == TF_MATRIX) {
    t.matrix[0] = 1;
    t.matrix[3] = 1;
  }
  return t;
}

float lerp(float from, float to, double progress) {
  return static_cast<float>(from + (static_cast<double>(to) - from) * progress);
}

std::uint32_t channel(std::uint32_t colour, int shift) { return (colour >> shift) & 0xFF; }

std::uint32_t clamp_byte(double value) {
  const double r = std::round(value);
  return r < 0 ? 0 : r > 255 ? 255 : static_cast<std::uint32_t>(r);
}

std::uint32_t mix_colors(std::uint32_t from, std::uint32_t to, double progress) {
  const double fa = channel(from, 24) / 255.0, ta = channel(to, 24) / 255.0;
  const double a = fa + (ta - fa) * progress;
  std::uint32_t out = clamp_byte(a * 255) << 24;
  for (int shift = 0; shift <= 16; shift += 8) {
    const double fc = channel(from, shift), tc = channel(to, shift);
    const double c = a <= 0 ? 0 : (fc * fa + (tc * ta - fc * fa) * progress) / a;
    out |= (a <= 0 ? 0u : clamp_byte(c)) << shift;
  }
  return out;
}

double bezier(double t, double p1, double p2) {
  const double g = 1 - t;
  return 3 * g * g * t * p1 + 3 * g * t * t * p2 + t * t * t;
}

}  // namespace

int animatable_index(int property) {
  for (int i = 0; i < ANIMATABLE_COUNT; ++i) {
    if (ROWS[i].property == property) return i;
  }
  return -1;
}

const AnimatableProperty& animatable_row(int index) { return ROWS[index]; }

AnimValue read_anim_value(const ComputedStyle& style, int index) {
  AnimValue v;
  std::memset(static_cast<void*>(&v), 0, sizeof v);
  v.kind = ROWS[index].kind;
  auto& s = const_cast<ComputedStyle&>(style);
  if (v.kind == ANIM_TRANSFORM) {
    v.count = style.other.transform_count < MAX_ANIM_TRANSFORMS ? style.other.transform_count : MAX_ANIM_TRANSFORMS;
    if (v.count) std::memcpy(static_cast<void*>(v.ops), style.other.transforms, sizeof(TransformOp) * v.count);
    return v;
  }
  const void* f = field_of(s, index);
  if (v.kind == ANIM_LENGTH) std::memcpy(&v.length, f, sizeof v.length);
  else if (v.kind == ANIM_COLOR) std::memcpy(&v.color, f, sizeof v.color);
  else std::memcpy(&v.number, f, sizeof v.number);
  return v;
}

void write_anim_value(ComputedStyle& style, int index, const AnimValue& value) {
  if (value.kind == ANIM_TRANSFORM) return;  // transforms need storage: see write_transform_value
  void* f = field_of(style, index);
  if (value.kind == ANIM_LENGTH) std::memcpy(f, &value.length, sizeof value.length);
  else if (value.kind == ANIM_COLOR) std::memcpy(f, &value.color, sizeof value.color);
  else std::memcpy(f, &value.number, sizeof value.number);
}

bool anim_equal(const AnimValue& a, const AnimValue& b) {
  switch (a.kind) {
    case ANIM_LENGTH: return a.length.value == b.length.value && a.length.unit == b.length.unit;
    case ANIM_COLOR: return a.color == b.color;
    case ANIM_TRANSFORM:
      if (a.count != b.count) return false;
      for (std::uint16_t i = 0; i < a.count; ++i) {
        if (!same_op(a.ops[i], b.ops[i])) return false;
      }
      return true;
    default: return a.number == b.number;
  }
}

bool anim_interpolable(const AnimValue& a, const AnimValue& b) {
  switch (a.kind) {
    case ANIM_LENGTH: return a.length.unit == b.length.unit && a.length.unit < 3;
    case ANIM_TRANSFORM:
      if (a.count == 0 || b.count == 0) return true;
      if (a.count != b.count) return false;
      for (std::uint16_t i = 0; i < a.count; ++i) {
        if (a.ops[i].op != b.ops[i].op) return false;
      }
      return true;
    default: return true;
  }
}

AnimValue anim_interpolate(const AnimValue& from, const AnimValue& to, double progress) {
  AnimValue r = from;
  switch (from.kind) {
    case ANIM_LENGTH: r.length.value = lerp(from.length.value, to.length.value, progress); break;
    case ANIM_COLOR: r.color = mix_colors(from.color, to.color, progress); break;
    case ANIM_TRANSFORM: {
      r.count = from.count ? from.count : to.count;
      for (std::uint16_t i = 0; i < r.count; ++i) {
        const TransformOp a = from.count ? from.ops[i] : identity_of(to.ops[i].op);
        const TransformOp b = to.count ? to.ops[i] : identity_of(from.ops[i].op);
        TransformOp& o = r.ops[i];
        o = a;
        o.first.value = lerp(a.first.value, b.first.value, progress);
        o.second.value = lerp(a.second.value, b.second.value, progress);
        for (int k = 0; k < 6; ++k) o.matrix[k] = lerp(a.matrix[k], b.matrix[k], progress);
      }
      break;
    }
    default: r.number = lerp(from.number, to.number, progress); break;
  }
  return r;
}

double evaluate_timing(const TimingFunction& timing, double x) {
  if (x <= 0) return 0;
  if (x >= 1) return 1;
  double x1 = 0.25, y1 = 0.1, x2 = 0.25, y2 = 1;
  switch (timing.kind) {
    case 0: return x;
    case 1: break;
    case 2: x1 = 0.42; y1 = 0; x2 = 1; y2 = 1; break;
    case 3: x1 = 0; y1 = 0; x2 = 0.58; y2 = 1; break;
    case 4: x1 = 0.42; y1 = 0; x2 = 0.58; y2 = 1; break;
    case 5: x1 = timing.p[0]; y1 = timing.p[1]; x2 = timing.p[2]; y2 = timing.p[3]; break;
    case 6: {
      const double n = timing.p[0];
      if (n <= 0) return x;
      const double c = std::floor(n * x);
      switch (static_cast<int>(timing.p[1])) {
        case 1: return (c + 1) / n;
        case 2: return n > 1 ? std::fmin(1.0, c / (n - 1)) : 1.0;
        case 3: return (c + 1) / (n + 1);
        default: return c / n;
      }
    }
    default: return x;
  }
  double lo = 0, hi = 1, f = x;
  for (int i = 0; i < 24 && std::fabs(bezier(f, x1, x2) - x) >= 0.0001; ++i) {
    if (bezier(f, x1, x2) < x) lo = f;
    else hi = f;
    f = (lo + hi) / 2;
  }
  return bezier(f, y1, y2);
}

}  // namespace tui
