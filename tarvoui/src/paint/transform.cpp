// The matrix of an element's individual transforms and transform list.
#include <cmath>
#include <cstring>

#include "layout/layout.hpp"
#include "paint/display_list.hpp"

namespace tui {
namespace {

constexpr float DEG = 3.14159265358979f / 180.0f;

// Replaces matrix with matrix * by, so a point goes through "by" first and the older matrix
// afterwards. The product is built in a separate array because each element still needs the old
// values.
void post_multiply(float matrix[6], const float by[6]) {
  const float r[6] = {matrix[0] * by[0] + matrix[2] * by[1],
                      matrix[1] * by[0] + matrix[3] * by[1],
                      matrix[0] * by[2] + matrix[2] * by[3],
                      matrix[1] * by[2] + matrix[3] * by[3],
                      matrix[0] * by[4] + matrix[2] * by[5] + matrix[4],
                      matrix[1] * by[4] + matrix[3] * by[5] + matrix[5]};
  std::memcpy(matrix, r, sizeof r);
}

void apply(float matrix[6], const TransformOp& op, float w, float h) {
  // Starts as the identity, so an unknown operation changes nothing.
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
      // At 90 degrees (1, 0) maps to (0, 1), a clockwise turn where y points down.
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
  post_multiply(matrix, n);
}

}  // namespace

void element_transform(const ComputedStyle* style, float x, float y, float w, float h, float out[6]) {
  const float ox = x + resolve_length(style->other.transform_origin_x, w, 0);
  const float oy = y + resolve_length(style->other.transform_origin_y, h, 0);
  // Moving to the origin here and back at the end keeps that point fixed. With origin x 50 and
  // scale 2, x 60 becomes 10, then 20, then 70.
  float m[6] = {1, 0, 0, 1, ox, oy};
  const std::uint8_t bits = style->other.individual_transforms;
  // The order matters: translate, rotate, scale, then the list. Since each step multiplies on the
  // right, points meet the list's last operation first.
  if (bits & TRANSLATE_SET) apply(m, style->other.translate, w, h);
  if (bits & ROTATE_SET) apply(m, style->other.rotate, w, h);
  if (bits & SCALE_SET) apply(m, style->other.scale, w, h);
  for (std::uint16_t i = 0; i < style->other.transform_count; ++i) apply(m, style->other.transforms[i], w, h);
  const float back[6] = {1, 0, 0, 1, -ox, -oy};
  post_multiply(m, back);
  std::memcpy(out, m, sizeof m);
}

}  // namespace tui
