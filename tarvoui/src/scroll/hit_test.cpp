// Stacking order (shared with painting) and hit testing, which visits it backwards.
#include <cmath>

#include "memory/memory.hpp"
#include "layout/layout.hpp"
#include "layout/layout.hpp"
#include "scroll/scroll.hpp"
#include "style/cascade.hpp"

namespace tui {
namespace {

bool positioned(const ComputedStyle* style) {
  // Position 0, an unset value, counts as static.
  return style->layout.position != KW_STATIC && style->layout.position != 0;
}

bool has_transform(const ComputedStyle* style) {
  return style->other.transform_count > 0 || style->other.individual_transforms;
}

bool has_control_text(const Node* node) { return node->layout_box && node->layout_box->text; }

std::int32_t z_of(const Node* node) {
  const StylePaint& p = node->computed_style->paint;
  return p.z_index_auto ? 0 : p.z_index;
}

// Walks in document order and gathers the positioned descendants that belong to this stacking
// context. It doesn't enter a positioned element, nor one that forms a context through opacity,
// transform or overflow, because those gather their own. Once capacity is reached, the walk stops.
void collect(Node* parent, float x, float y, PositionedEntry* out, std::uint32_t capacity, std::uint32_t* count) {
  for (Node* c = parent->first_child; c && *count < capacity; c = c->next_sibling) {
    if (c->kind != NODE_ELEMENT || !c->computed_style || !c->layout_box) continue;
    if (c->computed_style->layout.display == DISPLAY_NONE) continue;
    if (positioned(c->computed_style)) {
      // The stored position leaves out the element's own offset, which hit adds through
      // box_offset.
      out[(*count)++] = PositionedEntry{c, x, y};
    } else if (!creates_stacking_context(c) && !has_control_text(c)) {
      collect(c, x + c->layout_box->x, y + c->layout_box->y, out, capacity, count);
    }
  }
}

// The right and bottom edges are exclusive, so of two adjoining boxes only one owns the shared
// edge.
bool in_rect(float px, float py, float x, float y, float w, float h) {
  return px >= x && py >= y && px < x + w && py < y + h;
}

Node* hit(Node* node, float px, float py, float ox, float oy);

Node* hit_children(Node* element, float px, float py, float ox, float oy) {
  if (creates_stacking_context(element)) {
    // Nested contexts each hold such an array during the recursion, so it lives on the heap, and
    // both ways out of the block release it.
    auto* entries = static_cast<PositionedEntry*>(mem_alloc(sizeof(PositionedEntry) * MAX_POSITIONED));
    if (entries) {
      const std::uint32_t count = collect_positioned_by_z(element, ox, oy, entries, MAX_POSITIONED);
      // Entries ascend by z, so walking backwards meets the topmost first.
      for (std::uint32_t i = count; i-- > 0;) {
        if (Node* h = hit(entries[i].element, px, py, entries[i].x, entries[i].y)) {
          mem_free(entries);
          return h;
        }
      }
      mem_free(entries);
    }
  }
  for (Node* c = element->last_child; c; c = c->prev_sibling) {
    // Positioned children were left to the pass of the enclosing stacking context; testing them
    // here would ignore their z order.
    if (c->kind == NODE_ELEMENT && c->computed_style && positioned(c->computed_style)) continue;
    if (Node* h = hit(c, px, py, ox, oy)) return h;
  }
  return nullptr;
}

Node* hit(Node* node, float px, float py, float ox, float oy) {
  const LayoutBox* b = node->layout_box;
  // The tooltip never takes the pointer, so what lies beneath it is found.
  if (!b || node == node->document->tooltip) return nullptr;
  float sx = 0;
  float sy = 0;
  box_offset(node, &sx, &sy);
  const float x = ox + sx;
  const float y = oy + sy;

  if (node->kind == NODE_TEXT) {
    const Node* p = node->parent;
    if (!p || !p->computed_style) return nullptr;
    if (p->computed_style->paint.visibility == KW_HIDDEN || p->computed_style->paint.pointer_events == KW_NONE) {
      return nullptr;
    }
    for (std::uint32_t i = 0; i < b->run_count; ++i) {
      const LayoutRun& r = b->runs[i];
      if (in_rect(px, py, x + r.x, y + r.y, r.width, r.line_height)) return node->parent;
    }
    return nullptr;
  }
  if (node->kind != NODE_ELEMENT || !node->computed_style) return nullptr;
  const ComputedStyle* s = node->computed_style;
  if (s->layout.display == DISPLAY_NONE) return nullptr;
  // Affects only whether this node itself is the final answer; its descendants are still searched,
  // as they may be visible or accept the pointer.
  const bool transparent = s->paint.visibility == KW_HIDDEN || s->paint.pointer_events == KW_NONE;
  const bool inline_runs = s->layout.display == DISPLAY_INLINE && b->run_count > 0 && !has_control_text(node);
  bool inside = false;
  if (inline_runs) {
    for (std::uint32_t i = 0; i < b->run_count && !inside; ++i) {
      const LayoutRun& r = b->runs[i];
      // Runs of an inline element are placed from the parent's origin, hence ox and oy instead of
      // x and y. Testing run by run keeps the empty space beside a wrapped line from counting.
      inside = in_rect(px, py, ox + r.x, oy + r.y, r.width, r.line_height);
    }
  } else {
    inside = in_rect(px, py, x, y, b->width, b->height);
  }
  if (s->layout.overflow != KW_VISIBLE && s->layout.overflow != 0 && !inline_runs) {
    const float pw = std::fmax(0.0f, b->width - b->border[1] - b->border[3]);
    const float ph = std::fmax(0.0f, b->height - b->border[0] - b->border[2]);
    // Outside the padding box the children are clipped away, so only the border can be hit and the
    // search doesn't descend.
    if (!in_rect(px, py, x + b->border[3], y + b->border[0], pw, ph)) return inside ? node : nullptr;
  }
  if (is_scroll_container(node) && !s->paint.scrollbars_hidden) {
    ScrollGeometry g;
    float lx = 0;
    float ly = 0;
    // Scrollbars lie over the content, so they are asked before the children.
    if (scrollbar_hit(node, px, py, &g, &lx, &ly) != SCROLLBAR_NONE) return node;
  }
  if (!has_control_text(node)) {
    float cx = x;
    float cy = y;
    if (!is_root_element(node)) {
      // Content moves against the scroll: with scroll_y 30, a child at y 100 is tested at 70. The
      // root's own scroll isn't applied here.
      cx -= node->scroll_x;
      cy -= node->scroll_y;
    }
    if (Node* h = hit_children(node, px, py, cx, cy)) return h;
  }
  return inside && !transparent ? node : nullptr;
}

}  // namespace

int creates_stacking_context(const Node* node) {
  if (!node || node->kind != NODE_ELEMENT || !node->computed_style) return 0;
  const ComputedStyle* s = node->computed_style;
  if (is_root_element(node) || positioned(s)) return 1;
  if (s->layout.overflow != KW_VISIBLE && s->layout.overflow != 0) return 1;
  return s->paint.opacity < 1 || has_transform(s) ? 1 : 0;
}

std::uint32_t collect_positioned_by_z(Node* element, float x, float y, PositionedEntry* entries,
                                      std::uint32_t capacity) {
  std::uint32_t count = 0;
  collect(element, x, y, entries, capacity, &count);
  for (std::uint32_t i = 1; i < count; ++i) {
    const PositionedEntry e = entries[i];
    const std::int32_t z = z_of(e.element);
    std::uint32_t j = i;
    // The strict comparison makes this insertion sort stable, so equal z values keep document
    // order and the later element stays on top. Values 1, 0, 1 end as 0, first 1, second 1.
    while (j > 0 && z_of(entries[j - 1].element) > z) {
      entries[j] = entries[j - 1];
      --j;
    }
    entries[j] = e;
  }
  return count;
}

Node* element_at_point(Document* document, float x, float y) {
  Node* root = document ? root_element(document) : nullptr;
  if (!root || !root->layout_box) return nullptr;
  Node* h = hit(root, x, y, 0, 0);
  // Inside the viewport, a point that hits nothing belongs to the root. Text and generated boxes
  // then resolve to their nearest real ancestor.
  if (!h && x >= 0 && y >= 0 && x < document->viewport_width && y < document->viewport_height) h = root;
  while (h && (h->generated_kind || h->kind == NODE_TEXT)) h = h->parent;
  return h && h->kind == NODE_ELEMENT ? h : nullptr;
}

}  // namespace tui
