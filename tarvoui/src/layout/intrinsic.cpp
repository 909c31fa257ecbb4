// Min-content and max-content widths, cached once per pass and node.
#include <cmath>
#include <cstring>

#include "dom/tags.hpp"
#include "layout/flex.hpp"
#include "layout/grid/grid.hpp"
#include "layout/layout.hpp"
#include "layout/table.hpp"

namespace tui {
namespace {

// Computes the narrowest and widest widths a node's content can ask for. Control enters at
// intrinsic_widths, which answers from the node's layout box when it can, and otherwise measures
// by display type. For plain block content it calls children_widths, which calls it back for each
// block-level child, so the two recurse down the tree. Stacked children do not add up: the widest
// one decides both results.
void children_widths(LayoutContext* layout, Node* node, float* out_min, float* out_max) {
  Node* run_start = nullptr;
  auto end_run = [&](Node* end) {
    if (!run_start) return;
    float a = 0;
    float b = 0;
    inline_run_intrinsic(layout, node, run_start, end, &a, &b);
    *out_min = max_of(*out_min, a);
    *out_max = max_of(*out_max, b);
    run_start = nullptr;
  };
  for (Node* c = node->first_child; c; c = c->next_sibling) {
    // A child outside the flow is skipped without ending the run, so text on either side of an
    // absolutely positioned element is measured as one run.
    if (!takes_part(c)) continue;
    if (is_inline_level(c)) {
      if (!run_start) run_start = c;
      continue;
    }
    end_run(c);
    float a = 0;
    float b = 0;
    intrinsic_widths(layout, c, &a, &b);
    float margins = 0;
    const StyleLayout& l = c->computed_style->layout;
    margins = resolve_length(l.margin[1], -1, 0) + resolve_length(l.margin[3], -1, 0);
    *out_min = max_of(*out_min, a + margins);
    *out_max = max_of(*out_max, b + margins);
  }
  // Measures a run that reaches the last child, which no block-level child has closed.
  end_run(nullptr);
}

}  // namespace

void intrinsic_widths(LayoutContext* layout, Node* node, float* out_min, float* out_max) {
  *out_min = *out_max = 0;
  if (node->kind == NODE_TEXT) {
    inline_run_intrinsic(layout, node->parent, node, node->next_sibling, out_min, out_max);
    return;
  }
  if (node->kind != NODE_ELEMENT || !node->computed_style) return;
  const StyleLayout& l = node->computed_style->layout;
  if (l.display == DISPLAY_NONE) return;
  LayoutBox* b = ensure_box(node);
  if (!b) return;
  const bool dirty = (node->dirty & (DIRTY_STYLE | DIRTY_LAYOUT | DIRTY_DESCENDANT)) != 0;
  // A value from this pass is reused even while the node is still dirty; one from an earlier pass
  // only if the node is clean.
  if (b->intrinsic_valid && (b->intrinsic_pass == layout->pass || !dirty)) {
    *out_min = b->intrinsic_min;
    *out_max = b->intrinsic_max;
    return;
  }

  // Holds margin, border and padding, which follow each other in LayoutBox. Layout may already
  // have resolved them against a real width, as before shrink_to_fit, and the base of -1 below
  // overwrites them.
  float saved[12];
  std::memcpy(saved, b->margin, sizeof saved);
  const float saved_gutter = b->gutter;
  resolve_box_edges(layout, node, -1);
  const float H = box_h(b);
  const bool content_box = l.box_sizing != KW_BORDER_BOX;
  float mn = 0;
  float mx = 0;
  // A pixel width settles both results without measuring content: 100 with 20 of padding and
  // border gives 120, or 100 under border-box.
  if (length_unit(l.width) == UNIT_PX) {
    mn = mx = l.width.value + (content_box ? H : 0);
  } else if (node->tag_id == TAG_IMG) {
    float w = 0;
    float h = 0;
    image_box_size(node, -1, length_unit(l.height) == UNIT_PX ? l.height.value : -1, &w, &h);
    mn = mx = w + H;
  } else if (is_form_control(node)) {
    control_intrinsic_widths(layout, node, &mn, &mx);
    mn += H;
    mx += H;
  } else {
    if (l.display == DISPLAY_FLEX || l.display == DISPLAY_INLINE_FLEX) flex_intrinsic_widths(layout, node, &mn, &mx);
    else if (l.display == DISPLAY_GRID || l.display == DISPLAY_INLINE_GRID) grid_intrinsic_widths(layout, node, &mn, &mx);
    else if (l.display == DISPLAY_TABLE || l.display == DISPLAY_INLINE_TABLE) table_intrinsic_widths(layout, node, &mn, &mx);
    else children_widths(layout, node, &mn, &mx);
    // Only the part of the gutter that its side's padding does not cover adds width: gutter 15
    // over padding 10 adds 5.
    float gutter_extra = max_of(0.0f, b->gutter - (l.direction == KW_RTL ? b->padding[3] : b->padding[1]));
    mn += H + gutter_extra;
    mx += H + gutter_extra;
  }
  // Never narrower than its padding and border, as layout makes the box itself.
  mn = max_of(clamp_width(node->computed_style, b, mn, -1), H);
  mx = max_of(clamp_width(node->computed_style, b, mx, -1), H);
  if (mn > mx) mx = mn;
  std::memcpy(b->margin, saved, sizeof saved);
  b->gutter = saved_gutter;
  b->intrinsic_min = mn;
  b->intrinsic_max = mx;
  b->intrinsic_pass = layout->pass;
  b->intrinsic_valid = 1;
  *out_min = mn;
  *out_max = mx;
}

}  // namespace tui
