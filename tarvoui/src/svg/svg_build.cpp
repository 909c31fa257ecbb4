/*
 * Appends path segments, shapes and gradients to an image's growing arrays. The drawing calls all
 * pass through add, which maps points through the current transform, so that must be set before a
 * shape's path is built. Once an array cannot grow, failed stays set and later additions are
 * refused.
 */
#include "svg/svg_build.hpp"

#include <cmath>


namespace tui {
namespace {

constexpr std::uint32_t SEGMENTS_INITIAL = 64;
constexpr std::uint32_t SHAPES_INITIAL = 16;
constexpr std::uint32_t GRADIENTS_INITIAL = 4;
// A paint stores its gradient number, counted from 1, in a uint16_t, so 65535 is the last that
// fits.
constexpr std::uint32_t GRADIENTS_LIMIT = 65535;
constexpr std::uint32_t ARRAY_LIMIT = 1u << 26;  // far beyond any icon; keeps sizes in range

}  // namespace

bool SvgBuilder::add(std::uint8_t kind, const float* points, int count) {
  if (failed) return false;
  SvgSegment s{};
  s.kind = kind;
  // count is the number of floats, not points: a cubic passes 6. A non-finite result rejects this
  // segment without setting failed.
  for (int i = 0; i < count; i += 2) {
    svg_apply(transform, points[i], points[i + 1], &s.p[i], &s.p[i + 1]);
    if (!std::isfinite(s.p[i]) || !std::isfinite(s.p[i + 1])) return false;
  }
  if (!svg_grow(image->segments, image->segment_capacity, image->segment_count, SEGMENTS_INITIAL, ARRAY_LIMIT)) {
    failed = true;
    return false;
  }
  image->segments[image->segment_count++] = s;
  return true;
}

bool SvgBuilder::move(float x, float y) {
  const float p[2] = {x, y};
  return add(SVG_MOVE, p, 2);
}

bool SvgBuilder::line(float x, float y) {
  const float p[2] = {x, y};
  return add(SVG_LINE, p, 2);
}

bool SvgBuilder::cubic(float x1, float y1, float x2, float y2, float x, float y) {
  const float p[6] = {x1, y1, x2, y2, x, y};
  return add(SVG_CUBIC, p, 6);
}

bool SvgBuilder::quad(float x1, float y1, float x, float y) {
  const float p[4] = {x1, y1, x, y};
  return add(SVG_QUAD, p, 4);
}

bool SvgBuilder::close() { return add(SVG_CLOSE, nullptr, 0); }

SvgShape* SvgBuilder::add_shape() {
  if (failed) return nullptr;
  if (!svg_grow(image->shapes, image->shape_capacity, image->shape_count, SHAPES_INITIAL, ARRAY_LIMIT)) {
    failed = true;
    return nullptr;
  }
  // The pointer is good only until the next add_shape, which may move the array.
  SvgShape* s = &image->shapes[image->shape_count++];
  *s = SvgShape{};
  return s;
}

// Null at the gradient limit too; only an allocation failure stops the parse.
SvgGradient* SvgBuilder::add_gradient() {
  if (failed || image->gradient_count >= GRADIENTS_LIMIT) return nullptr;
  if (!svg_grow(image->gradients, image->gradient_capacity, image->gradient_count, GRADIENTS_INITIAL,
                GRADIENTS_LIMIT)) {
    failed = true;
    return nullptr;
  }
  SvgGradient* g = &image->gradients[image->gradient_count++];
  *g = SvgGradient{};
  return g;
}

}  // namespace tui
