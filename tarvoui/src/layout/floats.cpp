// Floats: placement by band search and the free band beside them.
#include <cmath>

#include "layout/layout.hpp"

namespace tui {

// Tracks the floats placed in a FloatContext and finds room beside them. float_band narrows a
// horizontal range by the floats that cross a vertical slice, returning zero width when they meet;
// place_float uses it to find a slot and then appends the new float, so later calls see it.
// replay_floats records floats again from boxes that already have positions, and
// floats_allow_replay tells whether recorded floats stay out of a box's stored height. Entries are
// margin boxes in the context's coordinates, while layout boxes hold border-box offsets from their
// parent, so both directions convert.
void float_band(const FloatContext* floats, float y, float height, float left, float right, float* out_left,
                float* out_right) {
  for (std::uint32_t i = 0; i < floats->count; ++i) {
    const FloatEntry& e = floats->floats[i];
    if (e.y < y + height && y < e.y + e.height) {
      if (e.side == FLOAT_LEFT) left = max_of(left, e.x + e.width);
      else right = min_of(right, e.x);
    }
  }
  if (left > right) right = left;
  *out_left = left;
  *out_right = right;
}

float float_clear_bottom(const FloatContext* floats, std::uint8_t side_keyword) {
  // Stays far below any real position when nothing matches, so taking the maximum with y leaves y
  // alone.
  float bottom = -1e30f;
  for (std::uint32_t i = 0; i < floats->count; ++i) {
    const FloatEntry& e = floats->floats[i];
    const bool match = side_keyword == KW_LEFT ? e.side == FLOAT_LEFT : side_keyword == KW_RIGHT ? e.side == FLOAT_RIGHT : true;
    if (match) bottom = max_of(bottom, e.y + e.height);
  }
  return bottom;
}

// Compares vertical spans only, so a float level with the box counts wherever it sits
// horizontally. Zero heights are treated as 1 so that they can still overlap.
bool floats_allow_replay(const LayoutContext* layout, const LayoutBox* box) {
  const FloatContext* fc = layout->floats;
  if (!fc || fc->count == 0) return true;
  const float* edges = box->current.results.edges;
  const float top = fc->origin_y - edges[4] - edges[8];  // border and padding top
  const float bottom = top + max_of(box->current.results.height, 1.0f);
  for (std::uint32_t i = 0; i < fc->count; ++i) {
    const FloatEntry& e = fc->floats[i];
    if (e.y < bottom && top < e.y + max_of(e.height, 1.0f)) return false;
  }
  return true;
}

namespace {

void replay_in(FloatContext* floats, const Node* parent, float x, float y, std::uint32_t* left) {
  for (const Node* c = parent->first_child; c && *left > 0; c = c->next_sibling) {
    const LayoutBox* b = c->layout_box;
    if (c->kind != NODE_ELEMENT || !b || !takes_part(c)) continue;
    const StyleLayout& l = c->computed_style->layout;
    const float child_x = x + b->x;
    const float child_y = y + b->y;
    if (l.float_ == KW_LEFT || l.float_ == KW_RIGHT) {
      if (floats->count < MAX_FLOATS) {
        floats->floats[floats->count++] = FloatEntry{
            child_x - b->margin[3], child_y - b->margin[0], b->width + b->margin[1] + b->margin[3],
            b->height + b->margin[0] + b->margin[2], l.float_ == KW_RIGHT ? FLOAT_RIGHT : FLOAT_LEFT};
      }
      // Counted even when the list is full, since left tracks the floats met in the tree, and
      // reaching zero ends the walk early.
      --*left;
      continue;
    }
    // Floats inside an element that starts its own float context belong to that context and are
    // not recorded here.
    if (!starts_float_context(c)) replay_in(floats, c, child_x, child_y, left);
  }
}

}  // namespace

void replay_floats(LayoutContext* layout, Node* node) {
  const LayoutBox* b = node->layout_box;
  FloatContext* fc = layout->floats;
  if (!b || !fc) return;
  // The origin is the node's content-box corner; float boxes sit relative to border boxes.
  std::uint32_t left = b->joined_floats;
  replay_in(fc, node, fc->origin_x - b->border[3] - b->padding[3], fc->origin_y - b->border[0] - b->padding[0],
            &left);
}

float place_float(LayoutContext* layout, Node* element, float available_width, float available_height, float y) {
  FloatContext* fc = layout->floats;
  const StyleLayout& l = element->computed_style->layout;
  LayoutBox* b = ensure_box(element);
  if (!b || !fc) return y;
  resolve_box_edges(layout, element, available_width);
  const float ml = b->margin[3];
  const float mr = b->margin[1];
  float width = -1;
  if (length_unit(l.width) == UNIT_AUTO) {
    float mn = 0;
    float mx = 0;
    intrinsic_widths(layout, element, &mn, &mx);
    // Shrink to fit: the max-content width, limited to the space inside the margins but never
    // under min-content, before the clamp. Widths of 80 and 400 in 300 available give 300.
    width = clamp_width(element->computed_style, b, max_of(mn, min_of(mx, available_width - ml - mr)), available_width);
  }
  layout_node(layout, element, available_width, available_height, width, -1);

  const float w = b->width + b->margin[1] + b->margin[3];
  float h = b->height + b->margin[0] + b->margin[2];
  // A slice of zero height would overlap no float that starts at y, so the search uses 1; the
  // recorded entry keeps the real height.
  if (h == 0) h = 1;
  if (l.clear != KW_NONE && l.clear != 0) y = max_of(y, float_clear_bottom(fc, l.clear));
  float left = 0;
  float right = 0;
  // Drops to the nearest float bottom below y until the box fits. With 300 available and a left
  // float 200 wide and 50 high at the top, a box 150 wide finds 100 free, moves to y = 50 and
  // fits.
  for (int moves = 0;; ++moves) {
    float_band(fc, y, h, fc->origin_x, fc->origin_x + available_width, &left, &right);
    if (w <= right - left + 0.01f || moves >= 128) break;
    float next = 1e30f;
    for (std::uint32_t i = 0; i < fc->count; ++i) {
      const float bottom = fc->floats[i].y + fc->floats[i].height;
      if (bottom > y) next = min_of(next, bottom);
    }
    // No float ends lower, so moving down cannot widen the band and the box stays here even if it
    // is too wide.
    if (next >= 1e30f) break;
    y = next;
  }
  const bool is_right = l.float_ == KW_RIGHT;
  const float x = is_right ? right - w : left;
  if (fc->count < MAX_FLOATS) {
    fc->floats[fc->count++] = FloatEntry{x, y, w, b->height + b->margin[0] + b->margin[2],
                                          is_right ? FLOAT_RIGHT : FLOAT_LEFT};
  }
  const LayoutBox* pb = element->parent->layout_box;
  // Back from a margin edge in context coordinates to a border-box offset from the parent's border
  // box; replay_in does the reverse.
  b->x = x - fc->origin_x + pb->padding[3] + pb->border[3] + b->margin[3];
  b->y = y - fc->origin_y + pb->padding[0] + pb->border[0] + b->margin[0];
  return y;
}

}  // namespace tui
