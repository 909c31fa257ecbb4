// Floats: placement by band search and the free band beside them.
#include <cmath>

#include "layout/layout.hpp"

namespace tui {

void float_band(const float_context* f, float y, float height, float left, float right, float* out_left,
                float* out_right) {
  for (std::uint32_t i = 0; i < f->count; ++i) {
    const float_entry& e = f->floats[i];
    if (e.y < y + height && y < e.y + e.height) {
      if (e.side == 0) left = std::fmax(left, e.x + e.width);
      else right = std::fmin(right, e.x);
    }
  }
  if (left > right) right = left;
  *out_left = left;
  *out_right = right;
}

float float_clear_bottom(const float_context* f, std::uint8_t side_keyword) {
  float bottom = -1e30f;
  for (std::uint32_t i = 0; i < f->count; ++i) {
    const float_entry& e = f->floats[i];
    const bool match = side_keyword == KW_LEFT ? e.side == 0 : side_keyword == KW_RIGHT ? e.side == 1 : true;
    if (match) bottom = std::fmax(bottom, e.y + e.height);
  }
  return bottom;
}

float place_float(layout_context* cx, Node* element, float aw, float ah, float y) {
  float_context* fc = cx->floats;
  const style_layout& l = element->computed_style->layout;
  layout_box* b = ensure_box(element);
  if (!b || !fc) return y;
  resolve_box_edges(cx, element, aw);
  const float ml = b->margin[3];
  const float mr = b->margin[1];
  float width = -1;
  if (length_unit(l.width) == UNIT_AUTO) {
    float mn = 0;
    float mx = 0;
    intrinsic_widths(cx, element, &mn, &mx);
    width = clamp_width(element->computed_style, b, std::fmax(mn, std::fmin(mx, aw - ml - mr)), aw);
  }
  layout_node(cx, element, aw, ah, width, -1);

  const float w = b->width + b->margin[1] + b->margin[3];
  float h = b->height + b->margin[0] + b->margin[2];
  if (h == 0) h = 1;
  if (l.clear != KW_NONE && l.clear != 0) y = std::fmax(y, float_clear_bottom(fc, l.clear));
  float left = 0;
  float right = 0;
  for (int moves = 0;; ++moves) {
    float_band(fc, y, h, fc->origin_x, fc->origin_x + aw, &left, &right);
    if (w <= right - left + 0.01f || moves >= 128) break;
    float next = 1e30f;
    for (std::uint32_t i = 0; i < fc->count; ++i) {
      const float bottom = fc->floats[i].y + fc->floats[i].height;
      if (bottom > y) next = std::fmin(next, bottom);
    }
    if (next >= 1e30f) break;
    y = next;
  }
  const bool is_right = l.float_ == KW_RIGHT;
  const float x = is_right ? right - w : left;
  if (fc->count < MAX_FLOATS) {
    fc->floats[fc->count++] = float_entry{x, y, w, b->height + b->margin[0] + b->margin[2],
                                          static_cast<std::uint8_t>(is_right ? 1 : 0)};
  }
  const layout_box* pb = element->parent->layout_box;
  b->x = x - fc->origin_x + pb->padding[3] + pb->border[3] + b->margin[3];
  b->y = y - fc->origin_y + pb->padding[0] + pb->border[0] + b->margin[0];
  return y;
}

}  // namespace tui
