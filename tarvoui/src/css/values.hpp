#pragma once
// The value record stored with every parsed declaration, and the records of
// the compound values it can point to (all allocated in the sheet's arena).
#include <cmath>
#include <cstdint>
#include <cstring>

namespace tui {

enum CssUnit : uint32_t {
  UNIT_NONE = 0, UNIT_PX = 1, UNIT_PERCENT = 2, UNIT_EM = 3, UNIT_AUTO = 4, UNIT_FR = 5,
  UNIT_REM = 6, UNIT_VW = 7, UNIT_VH = 8, UNIT_PX_PERCENT = 9, UNIT_MIN_CONTENT = 10,
  UNIT_MAX_CONTENT = 11, UNIT_FIT_CONTENT_PX = 12, UNIT_FIT_CONTENT_PERCENT = 13,
};

// Plain data so that it can sit in unions; css_length{} is the zeroed "no length".
struct CssLength {
  float value;
  // Low byte: css_unit. For UNIT_PX_PERCENT the next byte is the operator (LENGTH_SUM, LENGTH_MIN,
  // LENGTH_MAX of the px part and the resolved percentage) and bits 16..31 hold percent*64.
  uint32_t unit;
};

inline CssLength px_percent(float px, float percent) {
  float scaled = percent * 64.0f;
  if (scaled > 32767.0f) scaled = 32767.0f;
  if (scaled < -32768.0f) scaled = -32768.0f;
  int16_t p = static_cast<int16_t>(scaled);
  return {px, UNIT_PX_PERCENT | (static_cast<uint32_t>(static_cast<uint16_t>(p)) << 16)};
}
inline float px_percent_percent(const CssLength& length) {
  return static_cast<int16_t>(static_cast<uint16_t>(length.unit >> 16)) / 64.0f;
}
inline uint32_t length_unit(const CssLength& length) { return length.unit & 0xFF; }

enum LengthOperator : uint32_t { LENGTH_SUM = 0, LENGTH_MIN = 1, LENGTH_MAX = 2 };
inline uint32_t length_operator(const CssLength& length) { return (length.unit >> 8) & 0xFF; }

// A computed length against its percentage base; a negative base means none. Inline: layout
// resolves a dozen lengths per box.
inline float resolve_length(const CssLength& length, float base, float fallback) {
  const std::uint32_t unit = length_unit(length);
  if (!std::isfinite(length.value)) return fallback;
  switch (unit) {
    case UNIT_PX: return length.value;
    case UNIT_PERCENT: return base < 0 ? fallback : length.value * base / 100.0f;
    case UNIT_PX_PERCENT: {
      const std::uint32_t op = length_operator(length);
      // Without a base, min() and max() still have their px part.
      if (base < 0) return op == LENGTH_SUM ? fallback : length.value;
      const float p = px_percent_percent(length) * base / 100.0f;
      if (op == LENGTH_MIN) return std::fmin(length.value, p);
      if (op == LENGTH_MAX) return std::fmax(length.value, p);
      return length.value + p;
    }
    default: return fallback;
  }
}

inline constexpr uint32_t COLOR_TRANSPARENT = 0;
inline constexpr uint32_t COLOR_CURRENT = 0x00FFFFFE;

enum CssValueKind : uint8_t {
  VK_NONE = 0, VK_KEYWORD = 1, VK_LENGTH = 2, VK_NUMBER = 3, VK_COLOR = 4, VK_NAME = 5,
  VK_RAW = 6, VK_TRANSFORMS = 7, VK_TRANSITIONS = 8, VK_ANIMATIONS = 9, VK_TRACKS = 10,
  VK_GRID_LINE = 11, VK_SHADOWS = 12, VK_FILTERS = 13, VK_GRADIENT = 14, VK_BACKGROUND = 15,
  VK_GRID_AREAS = 16, VK_LENGTH_EXPR = 17,
};

struct CssValue {
  uint8_t kind = VK_NONE;
  int16_t aux = 0;
  union {
    uint16_t keyword;
    CssLength length;
    float number;
    uint32_t color;
    uint32_t name;   // atom
    int32_t line;
    const void* pointer;
    unsigned char bytes[8];
  };
  CssValue() { std::memset(bytes, 0, sizeof bytes); }
};
static_assert(sizeof(CssLength) == 8);

inline CssValue make_keyword(uint16_t keyword) { CssValue v; v.kind = VK_KEYWORD; v.keyword = keyword; return v; }
inline CssValue make_length(CssLength length) { CssValue v; v.kind = VK_LENGTH; v.length = length; return v; }
inline CssValue make_number(float number) { CssValue v; v.kind = VK_NUMBER; v.number = number; return v; }
inline CssValue make_color(uint32_t colour) { CssValue v; v.kind = VK_COLOR; v.color = colour; return v; }
inline CssValue make_name(uint32_t name) { CssValue v; v.kind = VK_NAME; v.name = name; return v; }
inline CssValue make_list(uint8_t kind, const void* items, int count) {
  CssValue v; v.kind = kind; v.pointer = items; v.aux = static_cast<int16_t>(count); return v;
}

// Coefficients of px, %, em, rem, vw, vh.
enum { LIN_PX = 0, LIN_PERCENT = 1, LIN_EM = 2, LIN_REM = 3, LIN_VW = 4, LIN_VH = 5, LIN_TERMS = 6 };

struct LengthExpr {
  uint32_t mode = 0;  // 0 calc, 1 min, 2 max, 3 clamp (A min, B max, C preferred)
  float a[LIN_TERMS] = {};
  float b[LIN_TERMS] = {};
  float c[LIN_TERMS] = {};
};

struct LinearSum {
  float coef[LIN_TERMS] = {};
  float number = 0;
  bool is_number = false;
};

// --- compound records ---

inline constexpr int MAX_GRADIENT_STOPS = 16;
struct GradientStop {
  uint32_t color = 0;
  float offset = 0;
};
struct Gradient {
  float angle = 180;
  uint8_t radial = 0, conic = 0, circle = 0;
  CssLength center_x{50, UNIT_PERCENT};
  CssLength center_y{50, UNIT_PERCENT};
  uint8_t stop_count = 0;
  GradientStop stops[MAX_GRADIENT_STOPS];
};

inline constexpr int MAX_BG_LAYERS = 8;
struct BgLayer {
  uint32_t image = 0;
  const Gradient* grad = nullptr;
  uint8_t size_mode = 4;  // keyword: 4 auto, 18 contain, 20 cover
  CssLength width{0, UNIT_AUTO};
  CssLength height{0, UNIT_AUTO};
  CssLength position_x{0, UNIT_PERCENT};
  CssLength position_y{0, UNIT_PERCENT};
  uint8_t repeat_x = 1, repeat_y = 1;
};

inline constexpr int MAX_SHADOWS = 8;
struct Shadow {
  float x = 0, y = 0, blur = 0, spread = 0;
  uint32_t color = COLOR_CURRENT;
  uint8_t inset = 0;
};

inline constexpr int MAX_TRANSFORMS = 16;
enum TransformKind : uint32_t { TF_TRANSLATE = 0, TF_SCALE = 1, TF_ROTATE = 2, TF_SKEW = 3, TF_MATRIX = 4 };
struct TransformOp {
  uint32_t op = TF_TRANSLATE;
  CssLength first{};   // translate x; scale sx / rotate angle / skew x in .value
  CssLength second{};  // translate y; scale sy / skew y in .value
  float matrix[6] = {};
};

inline constexpr int MAX_FILTERS = 8;
struct FilterOp {
  uint8_t kind = 0;  // 1 blur .. 10 drop-shadow
  float amount = 1;
  float x = 0, y = 0;
  uint32_t color = COLOR_CURRENT;
};

struct TimingFunction {
  uint8_t kind = 1;  // 0 linear, 1 ease, 2 ease-in, 3 ease-out, 4 ease-in-out, 5 cubic-bezier, 6 steps
  float p[4] = {};
};

inline constexpr int MAX_TRANSITIONS = 16;
struct TransitionEntry {
  int16_t property = -1;  // -1 "all"
  float duration = 0, delay = 0;
  TimingFunction timing;
};

inline constexpr int MAX_ANIMATIONS = 8;
struct AnimationEntry {
  uint32_t name = 0;
  float duration = 0, delay = 0;
  TimingFunction timing;
  float iterations = 1;  // -1 infinite
  uint8_t alternate = 0, forwards = 0;
};

inline constexpr int MAX_TRACKS = 64;
struct GridTrack {
  CssLength min{};
  CssLength max{};
  uint8_t repeat_mode = 0;  // 0 ordinary, 1 auto-fill, 2 auto-fit
};

inline constexpr int MAX_AREA_CELLS = 64;
struct GridAreas {
  uint32_t columns = 0;
  uint32_t cells[1];  // rows * columns atoms, allocated to size
};

}  // namespace tui
