// Growing the image's arrays and appending segments in root coordinates. A failed allocation
// sets `failed`, which ends the parse.
#pragma once

#include <string_view>

#include "memory/memory.hpp"
#include "svg/svg_image.hpp"
#include "svg/svg_values.hpp"

namespace tui {

struct SvgBuilder {
  SvgImage* image;
  SvgMatrix transform;  // of the shape being built
  bool failed = false;

  // Each returns false when the transformed point is not finite or memory ran out.
  bool move(float x, float y);
  bool line(float x, float y);
  bool cubic(float x1, float y1, float x2, float y2, float x, float y);
  bool quad(float x1, float y1, float x, float y);
  bool close();

  SvgShape* add_shape();
  SvgGradient* add_gradient();

 private:
  bool add(std::uint8_t kind, const float* points, int count);
};

// Doubles a capacity from `initial`; false when it would pass `limit` or memory ran out.
template <typename T>
bool svg_grow(T*& data, std::uint32_t& capacity, std::uint32_t count, std::uint32_t initial, std::uint32_t limit) {
  if (count < capacity) return true;
  if (count >= limit) return false;
  std::uint32_t next = capacity ? capacity * 2 : initial;
  if (next > limit) next = limit;
  void* grown = mem_realloc(data, sizeof(T) * next);
  if (!grown) return false;
  data = static_cast<T*>(grown);
  capacity = next;
  return true;
}

// Path data of a "d" attribute; stops at the first error, keeping what was built.
void svg_path_data(SvgBuilder& builder, std::string_view path_data);
// Basic shapes by element name with their attributes already looked up by the caller.
void svg_rect(SvgBuilder& builder, float x, float y, float w, float h, float rx, float ry);
void svg_ellipse(SvgBuilder& builder, float cx, float cy, float rx, float ry);
void svg_points(SvgBuilder& builder, std::string_view points, bool close);

}  // namespace tui
