// Absolutely and fixed positioned boxes, sticky shifts and view coordinates of nodes.
#include <cmath>

#include "layout/layout.hpp"
#include "layout/scroll_extent.hpp"
#include "layout/layout.hpp"

namespace tui {
namespace {

// Places absolute and fixed boxes during layout, and later turns stored box positions into
// viewport coordinates. layout_positioned_children walks down from a containing block, summing box
// offsets on the way, and hands the positioned boxes it finds to layout_positioned, which sizes
// them, lays them out and stores their place relative to the parent. Sticky and fixed shifts are
// not stored: box_offset works them out from the current scroll offsets on each call, and
// node_viewport_rect adds up box_offset over the ancestors.
bool shown(const Node* child) {
  if (child->kind != NODE_ELEMENT || !child->computed_style) return false;
  const std::uint8_t d = child->computed_style->layout.display;
  return d != DISPLAY_NONE && d != DISPLAY_TABLE_COLUMN;
}

bool inside_fixed(const Node* node) {
  for (const Node* p = node->parent; p; p = p->parent) {
    if (p->computed_style && p->computed_style->layout.position == KW_FIXED) return true;
  }
  return false;
}

// offset_x and offset_y are the position of parent inside the containing box. Each static level
// adds its own x and y, so a static child at x 10 holding another at x 5 passes 15 to an absolute
// box inside. Subtrees without positioned_inside are skipped.
void absolute_pass(LayoutContext* layout, Node* containing, Node* parent, float offset_x, float offset_y) {
  for (Node* c = parent->first_child; c; c = c->next_sibling) {
    if (!shown(c)) continue;
    const std::uint8_t pos = c->computed_style->layout.position;
    if (pos == KW_ABSOLUTE) {
      layout_positioned(layout, containing, c, offset_x, offset_y);
    } else if (pos == KW_STATIC && c->layout_box && c->layout_box->positioned_inside) {
      absolute_pass(layout, containing, c, offset_x + c->layout_box->x, offset_y + c->layout_box->y);
    }
  }
}

// Unlike absolute_pass this also enters absolute, relative and sticky children, because their
// position does not make them the containing block of a fixed box.
void fixed_pass(LayoutContext* layout, Node* root, Node* parent, float offset_x, float offset_y) {
  for (Node* c = parent->first_child; c; c = c->next_sibling) {
    if (!shown(c)) continue;
    if (c->computed_style->layout.position == KW_FIXED) {
      if (!inside_fixed(c)) layout_positioned(layout, root, c, offset_x, offset_y);
    } else if (c->layout_box && c->layout_box->positioned_inside) {
      fixed_pass(layout, root, c, offset_x + c->layout_box->x, offset_y + c->layout_box->y);
    }
  }
}

}  // namespace

void layout_positioned_children(LayoutContext* layout, Node* node) {
  absolute_pass(layout, node, node, 0, 0);
  // Runs after the absolute pass because it adds up the x and y of absolute boxes on its way down.
  // Starting only at the root keeps a fixed box from being placed once per containing block.
  if (is_root_element(node)) fixed_pass(layout, node, node, 0, 0);
}

// The element needs a computed style, which shown() has checked for both callers above. A width or
// height of -1 passed on to layout_node means that the insets did not settle that size.
void layout_positioned(LayoutContext* layout, Node* containing, Node* element, float offset_x, float offset_y) {
  const StyleLayout& l = element->computed_style->layout;
  const bool fixed = l.position == KW_FIXED;
  const LayoutBox* cb = containing->layout_box;
  float W = 0;
  float H = 0;
  float bl = 0;
  float bt = 0;
  if (fixed) {
    W = layout->document->viewport_width;
    H = layout->document->viewport_height;
  } else if (cb) {
    // Insets and percentages count from the padding box, so the borders come off here; bl and bt
    // later bring the result back to border-box coordinates.
    W = cb->width - cb->border[1] - cb->border[3];
    H = cb->height - cb->border[0] - cb->border[2];
    bl = cb->border[3];
    bt = cb->border[0];
  }
  const float left = resolve_length(l.inset[3], W, AUTO_INSET);
  const float right = resolve_length(l.inset[1], W, AUTO_INSET);
  const float top = resolve_length(l.inset[0], H, AUTO_INSET);
  const float bottom = resolve_length(l.inset[2], H, AUTO_INSET);
  // An inset at or below the threshold is the AUTO_INSET fallback and not a length, so the values
  // may be used only behind these flags.
  const bool has_left = left > AUTO_INSET_THRESHOLD;
  const bool has_right = right > AUTO_INSET_THRESHOLD;
  const bool has_top = top > AUTO_INSET_THRESHOLD;
  const bool has_bottom = bottom > AUTO_INSET_THRESHOLD;

  LayoutBox* b = ensure_box(element);
  if (!b) return;
  // Has to come before the margins are read for the width and height below.
  resolve_box_edges(layout, element, W);
  float width = -1;
  if (length_unit(l.width) == UNIT_AUTO) {
    const float margins = b->margin[1] + b->margin[3];
    if (has_left && has_right) {
      // Over-constrained insets leave no room: the box is empty rather than auto-sized.
      width = max_of(0.0f, W - left - right - margins);
    } else {
      // Shrink to fit: the preferred width, capped by the room but not below the minimum. With mn
      // 50 and mx 300, a room of 200 gives 200 and a room of 30 gives 50.
      float mn = 0;
      float mx = 0;
      intrinsic_widths(layout, element, &mn, &mx);
      const float room = W - (has_left ? left : 0.0f) - (has_right ? right : 0.0f) - margins;
      width = max_of(mn, min_of(mx, room));
    }
  }
  float height = -1;
  if (length_unit(l.height) == UNIT_AUTO && has_top && has_bottom) {
    height = max_of(0.0f, H - top - bottom - b->margin[0] - b->margin[2]);
  }

  // The positioned box is its own float context; it does not join the enclosing one.
  FloatContext* saved = layout->floats;
  layout->floats = nullptr;
  layout_node(layout, element, W, H, width, height);
  layout->floats = saved;

  const float mL = b->margin[3];
  const float mR = b->margin[1];
  // Read only after layout_node has settled the size, since right and bottom anchoring subtract
  // it.
  const float w = b->width;
  const Node* parent = element->parent;
  const bool parent_rtl = parent && parent->computed_style && parent->computed_style->layout.direction == KW_RTL;
  const bool containing_rtl = containing->computed_style && containing->computed_style->layout.direction == KW_RTL;
  float x = 0;
  // Without a horizontal inset the box stays with its parent. In a right-to-left parent 300 wide
  // with border 1 and padding 9, a box of 100 without margins lands 190 from the parent's left
  // edge.
  if (!has_left && !has_right) {
    const LayoutBox* pb = parent ? parent->layout_box : nullptr;
    if (parent_rtl && pb) x = offset_x + pb->width - pb->border[1] - pb->padding[1] - mR - w;
    else x = offset_x + mL;
  } else if (!has_left) {
    x = W + bl - right - mR - w;
  } else if (containing_rtl && has_right) {
    // Both insets are set here, and with a given width they may not both hold: right wins in a
    // right-to-left containing block, left otherwise. For W 400, left 20, right 30 and w 100, x is
    // 270 here and 20 below.
    x = W + bl - right - mR - w;
  } else {
    x = left + bl + mL;
  }
  float y = 0;
  if (has_top) y = top + bt + b->margin[0];
  else if (has_bottom) y = H + bt - bottom - b->margin[2] - b->height;
  else y = offset_y + b->margin[0];
  // So far x and y count from the containing box. Taking off the offset makes them relative to the
  // parent, which is what the walks that sum boxes up the tree rely on.
  b->x = x - offset_x;
  b->y = y - offset_y;
}

// Both shifts start at 0 and stay there on every early return, and they are never negative.
void sticky_offset(const Node* element, float* dx, float* dy) {
  *dx = *dy = 0;
  if (!element->computed_style || element->computed_style->layout.position != KW_STICKY || !element->layout_box) return;
  if (!element->parent || !element->parent->layout_box) return;
  const Node* s = element->parent;
  while (s && !is_scroll_container(s) && !is_root_element(s)) s = s->parent;
  if (!s || !s->layout_box) return;
  float x = 0;
  float y = 0;
  // Sums positions up to the scroll container, so that they can be compared with its scroll
  // offset.
  for (const Node* n = element; n && n != s; n = n->parent) {
    if (!n->layout_box) return;
    x += n->layout_box->x;
    y += n->layout_box->y;
  }
  const Node* c = element->parent;
  // Rows and row groups are passed over, so a sticky cell can travel beyond its own row, down to
  // the end of the box around them.
  while (c && c != s && c->computed_style &&
         (c->computed_style->layout.display == DISPLAY_TABLE_ROW ||
          c->computed_style->layout.display == DISPLAY_TABLE_ROW_GROUP)) {
    c = c->parent;
  }
  if (!c || !c->layout_box) return;
  float cx_ = 0;
  float cy = 0;
  for (const Node* n = c; n && n != s; n = n->parent) {
    if (!n->layout_box) return;
    cx_ += n->layout_box->x;
    cy += n->layout_box->y;
  }
  const StyleLayout& l = element->computed_style->layout;
  const LayoutBox* sb = s->layout_box;
  const LayoutBox* cb = c->layout_box;
  const LayoutBox* pb = element->layout_box;
  const float top = resolve_length(l.inset[0], sb->height, AUTO_INSET);
  if (top > AUTO_INSET_THRESHOLD) {
    // want brings the box to its inset, room stops it at the content end of its container. Without
    // borders or padding, scroll_y 120, top 10 and y 100 give 30; at scroll_y 500 want is 410, but
    // a 40 high box in a container ending at 400 stops at 260.
    const float want = sb->border[0] + s->scroll_y + top - y;
    const float room = cy + cb->height - cb->border[2] - cb->padding[2] - (y + pb->height);
    const float v = min_of(want, room);
    *dy = v > 0 ? v : 0;
  }
  const float left = resolve_length(l.inset[3], sb->width, AUTO_INSET);
  if (left > AUTO_INSET_THRESHOLD) {
    const float want = sb->border[3] + s->scroll_x + left - x;
    const float room = cx_ + cb->width - cb->border[1] - cb->padding[1] - (x + pb->width);
    const float v = min_of(want, room);
    *dx = v > 0 ? v : 0;
  }
}

// Gives back the scroll offsets that node_viewport_rect and box_offset take off for the ancestors,
// so the sum leaves a fixed box in place.
void fixed_scroll_offset(const Node* node, float* x, float* y) {
  *x = *y = 0;
  if (!node->computed_style || node->computed_style->layout.position != KW_FIXED) return;
  for (const Node* p = node->parent; p && p->kind == NODE_ELEMENT; p = p->parent) {
    if (is_scroll_container(p) || is_root_element(p)) {
      *x += p->scroll_x;
      *y += p->scroll_y;
    }
  }
}

tui_rect node_viewport_rect(const Node* node) {
  if (!node || !node->layout_box) return tui_rect{0, 0, 0, 0};
  if (node->kind == NODE_ELEMENT && (!node->computed_style || node->computed_style->layout.display == DISPLAY_NONE)) {
    return tui_rect{0, 0, 0, 0};
  }
  const LayoutBox* b = node->layout_box;
  float x = 0;
  float y = 0;
  for (const Node* n = node; n && n->kind != NODE_ROOT; n = n->parent) {
    float dx = 0;
    float dy = 0;
    box_offset(n, &dx, &dy);
    x += dx;
    y += dy;
    // A node's own scroll offset moves its content, not itself. The root is left out because
    // box_offset has already taken off its scroll; doing it here too would count it twice.
    if (n != node && !is_root_element(n)) {
      x -= n->scroll_x;
      y -= n->scroll_y;
    }
  }
  return tui_rect{x, y, b->width, b->height};
}

void box_offset(const Node* node, float* x, float* y) {
  float ox = node->layout_box ? node->layout_box->x : 0;
  float oy = node->layout_box ? node->layout_box->y : 0;
  if (is_root_element(node)) {
    ox -= node->scroll_x;
    oy -= node->scroll_y;
  }
  float dx = 0;
  float dy = 0;
  sticky_offset(node, &dx, &dy);
  ox += dx;
  oy += dy;
  fixed_scroll_offset(node, &dx, &dy);
  *x = ox + dx;
  *y = oy + dy;
}

}  // namespace tui
