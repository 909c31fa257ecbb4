// The matrix of an element's individual transforms and transform list.
#include <cmath>
#include <cstring>

#include "layout/layout.hpp"
#include "paint/display_list.hpp"

namespace tui {
namespace {

constexpr float DEG = 3.14159265358979f / 180.0f;

void post_multiply(float m[6], const float n[6]) {
  const float r[6] = {m[0] * n[0] + m[2] * n[1], m[1] * n[0] + m[3] * n[1], m[0] * n[2] + m[2] * n[3],
                      m[1] * n[2] + m[3] * n[3], m[0] * n[4] + m[2] * n[5] + m[4], m[1] * n[4] + m[3] * n[5] + m[5]};
  std::memcpy(m, r, sizeof r);
}

void apply(float m[6], const TransformOp& op, float w, float h) {
  float n[6] = {1, 0, 0, 1, 0, 0};
  switch (op.op) {
    case TF_TRANSLATE:
      n[4] = resolve_length(op.first, w, 0);
      n[5] = resolve_length(op.second, h, 0);
      break;
    case TF_SCALE:
      n[0] = op.first.value;
      n[3] = op.second.value;
      break;
    case TF_ROTATE: {
      const float a = op.first.value * DEG;
      n[0] = std::cos(a);
      n[1] = std::sin(a);
      n[2] = -std::sin(a);
      n[3] = std::cos(a);
      break;
    }
    case TF_SKEW:
      n[1] = std::tan(op.second.value * DEG);
      n[2] = std::tan(op.first.value * DEG);
      break;
    case TF_MATRIX: std::memcpy(n, op.matrix, sizeof n); break;
    default: break;
  }
  post_multiply(m, n);
}

}  // namespace

void element_transform(const ComputedStyle* s, float x, float y, float w, float h, float out[6]) {
  const float ox = x + resolve_length(s->other.transform_origin_x, w, 0);
  const float oy = y + resolve_length(s->other.transform_origin_y, h, 0);
  float m[6] = {1, 0, 0, 1, ox, oy};
  const std::uint8_t bits = s->other.individual_transforms;
  if (bits & TRANSLATE_SET) apply(m, s->other.translate, w, h);
  if (bits & ROTATE_SET) apply(m, s->other.rotate, w, h);
  if (bits & SCALE_SET) apply(m, s->other.scale, w, h);
  for (std::uint16_t i = 0; i < s->other.transform_count; ++i) apply(m, s->other.transforms[i], w, h);
  const float back[6] = {1, 0, 0, 1, -ox, -oy};
  post_multiply(m, back);
  std::memcpy(out, m, sizeof m);
}

}  // namespace tui
