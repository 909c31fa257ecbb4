// The per-node layout routine with its result cache, and the dispatch to the formatting contexts.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "memory/memory.hpp"
#include "dom/tags.hpp"
#include "dom/dom.hpp"
#include "dom/owned_parts.hpp"
#include "style/author_sheet.hpp"
#include "images/image_registry.hpp"
#include "layout/edit_scroll.hpp"
#include "layout/flex.hpp"
#include "layout/grid/grid.hpp"
#include "layout/inline/control_text.hpp"
#include "layout/layout.hpp"
#include "layout/table.hpp"
#include "style/cascade.hpp"

namespace tui {

namespace {

// Lays out one element: settles its width, hands the content to the matching formatting context,
// derives the height from the result, then places positioned descendants. layout_node does the
// full work and records it in the box as the current entry and in a short list of recent ones.
// layout_node_cached tries the recent entries first and falls back to layout_node. Both rely on
// inputs_reusable to decide whether an older result still holds. The float context and its limits
// are shared through LayoutContext, so layout_node swaps them on entry and puts them back before
// it returns.
const ComputedStyle* style_of(const Node* node) { return node->computed_style; }

bool is_percent_unit(const CssLength& length) { return is_percent_length(length); }

// Tells whether an automatic width fills the available space. Form controls and buttons shrink to
// their content even when displayed as blocks, while the root element stretches whatever its
// display.
bool stretches(const Node* node, std::uint8_t display) {
  if (is_root_element(node)) return true;
  switch (display) {
    case DISPLAY_BLOCK: case DISPLAY_FLEX: case DISPLAY_GRID: case DISPLAY_TABLE_ROW_GROUP:
    case DISPLAY_TABLE_ROW: case DISPLAY_TABLE_CELL: case DISPLAY_TABLE_CAPTION:
      return node->tag_id != TAG_INPUT && node->tag_id != TAG_SELECT && node->tag_id != TAG_TEXTAREA &&
             node->tag_id != TAG_BUTTON;
    default: return false;
  }
}

// With a minimum of 50 and a maximum of 200, 120 available gives 120, 300 gives 200, and 30 gives
// 50, so the box overflows rather than going below its minimum.
float shrink_to_fit(LayoutContext* layout, Node* node, float available) {
  float mn = 0;
  float mx = 0;
  intrinsic_widths(layout, node, &mn, &mx);
  return max_of(mn, min_of(mx, available));
}

void store_results(const LayoutBox* box, LayoutResults* results) {
  results->width = box->width;
  results->height = box->height;
  results->content_width = box->content_width;
  results->content_height = box->content_height;
  results->baseline = box->baseline;
  std::memcpy(results->edges, box->margin, sizeof box->margin);
  std::memcpy(results->edges + 4, box->border, sizeof box->border);
  std::memcpy(results->edges + 8, box->padding, sizeof box->padding);
}

void restore_results(LayoutBox* box, const LayoutResults* results) {
  box->width = results->width;
  box->height = results->height;
  box->content_width = results->content_width;
  box->content_height = results->content_height;
  box->baseline = results->baseline;
  std::memcpy(box->margin, results->edges, sizeof box->margin);
  std::memcpy(box->border, results->edges + 4, sizeof box->border);
  std::memcpy(box->padding, results->edges + 8, sizeof box->padding);
}

// Definite sizes must match exactly. A changed available size is tolerated only when nothing in
// the style was resolved against it.
bool inputs_reusable(const Node* node, const LayoutInputs& cached, const LayoutInputs& now) {
  if (cached.definite_width != now.definite_width || cached.definite_height != now.definite_height) return false;
  if (is_root_element(node)) {
    return cached.available_width == now.available_width && cached.available_height == now.available_height;
  }
  const StyleLayout& l = style_of(node)->layout;
  if (cached.available_width != now.available_width) {
    // Here -1 means the width was derived from the available width. With a definite width of 200,
    // going from 500 to 400 available changes nothing unless a minimum, maximum, margin or padding
    // is a percentage.
    if (cached.definite_width == -1) return false;
    if (is_percent_unit(l.min_width) || is_percent_unit(l.max_width)) return false;
    for (int i = 0; i < 4; ++i) {
      if (is_percent_unit(l.margin[i]) || is_percent_unit(l.padding[i])) return false;
    }
  }
  if (cached.available_height != now.available_height) {
    if (is_percent_unit(l.height) || is_percent_unit(l.min_height) || is_percent_unit(l.max_height)) return false;
  }
  return true;
}

// Text inputs, button inputs, selects and text areas lay out their shown text themselves.
bool shows_control_text(const Node* node) {
  if (node->tag_id == TAG_INPUT) return node->control_kind == CONTROL_TEXT || node->control_kind == CONTROL_BUTTON;
  return node->tag_id == TAG_SELECT || node->tag_id == TAG_TEXTAREA;
}

// Buttons, selects and single-line inputs centre their content in a taller box.
bool centres_content(const Node* node) {
  if (node->tag_id == TAG_INPUT) return node->control_kind == CONTROL_TEXT || node->control_kind == CONTROL_BUTTON;
  return node->tag_id == TAG_SELECT || node->tag_id == TAG_BUTTON;
}

bool node_dirty(const Node* node) { return (node->dirty & (DIRTY_STYLE | DIRTY_LAYOUT | DIRTY_DESCENDANT)) != 0; }

// A hidden subtree keeps no geometry: its nodes must read as having no box.
void free_subtree_boxes(Node* top) {
  // Walks the subtree in document order without recursion. The climb stops at top, so top's own
  // siblings are never visited.
  Node* n = top;
  while (n) {
    layout_box_free(n);
    if (n->first_child) {
      n = n->first_child;
      continue;
    }
    while (n != top && !n->next_sibling) n = n->parent;
    n = (n == top) ? nullptr : n->next_sibling;
  }
}

// Frees the boxes of children that no longer take part in layout.
void free_hidden_children(Node* node) {
  for (Node* c = node->first_child; c; c = c->next_sibling) {
    if (!c->layout_box) continue;
    bool hidden = false;
    if (c->kind == NODE_TEXT) {
      hidden = !style_of(node) || style_of(node)->layout.display == DISPLAY_NONE;
    } else if (c->kind == NODE_ELEMENT) {
      const ComputedStyle* s = style_of(c);
      // Absolutely and fixed positioned children are not counted as hidden, although takes_part
      // rejects them: they keep their boxes.
      hidden = !s || s->layout.display == DISPLAY_NONE || s->layout.display == DISPLAY_TABLE_COLUMN;
    }
    if (hidden) free_subtree_boxes(c);
  }
}

// Returns the height of the content without padding and border. A content_height of -1 means the
// height is not known yet and will follow from this result.
float dispatch_content(LayoutContext* layout, Node* node, float content_width, float content_height) {
  if (node->tag_id == TAG_IMG) {
    float w = 0;
    float h = 0;
    image_box_size(node, content_width, -1, &w, &h);
    return h;
  }
  const std::uint8_t display = node->computed_style->layout.display;
  if (display == DISPLAY_FLEX || display == DISPLAY_INLINE_FLEX)
    return layout_flex(layout, node, content_width, content_height);
  if (display == DISPLAY_GRID || display == DISPLAY_INLINE_GRID) {
    return layout_grid(layout, node, content_width, content_height, grid_min_content_height(node, content_height));
  }
  if (display == DISPLAY_TABLE || display == DISPLAY_INLINE_TABLE)
    return layout_table(layout, node, content_width, content_height, content_height);
  if (shows_control_text(node)) {
    const float text_height = layout_control_text(layout, node, content_width);
    apply_edit_scroll(node, text_height, content_height);
    return text_height;
  }
  return layout_block_flow(layout, node, content_width, content_height);
}

}  // namespace

void layout_node_cached(LayoutContext* layout, Node* node, float available_width, float available_height,
                        float definite_width, float definite_height) {
  LayoutBox* b = node->layout_box;
  // Boxes that share a float context have their lines and floats bound to it.
  const bool float_bound = b && layout->floats && node->computed_style && !starts_float_context(node) &&
                           (layout->floats->count > 0 || b->joined_floats);
  if (b && node->computed_style && !float_bound) {
    const LayoutInputs now{available_width, available_height, definite_width, definite_height};
    // Searches from the newest entry back. A hit restores sizes, baseline and edges only; text
    // runs and child boxes stay as the last full layout left them, so this answers a measurement
    // and does not place content.
    for (int i = b->recent_count - 1; i >= 0; --i) {
      const LayoutCacheEntry& e = b->recent[i];
      if ((e.pass == layout->pass || !node_dirty(node)) && inputs_reusable(node, e.inputs, now)) {
        restore_results(b, &e.results);
        return;
      }
    }
  }
  layout_node(layout, node, available_width, available_height, definite_width, definite_height);
}

void layout_node(LayoutContext* layout, Node* node, float available_width, float available_height, float definite_width,
                 float definite_height) {
  if (node->kind != NODE_ELEMENT || !node->computed_style) return;
  LayoutBox* b = ensure_box(node);
  if (!b) return;
  const ComputedStyle* s = node->computed_style;
  const StyleLayout& l = s->layout;

  FloatContext* enclosing = layout->floats;
  const float enclosing_left = layout->left_limit;
  const float enclosing_right = layout->right_limit;
  FloatContext own;
  const bool own_context = starts_float_context(node) || !enclosing;
  if (own_context) {
    own.count = 0;
    own.origin_x = 0;
    own.origin_y = 0;
    const float ex = enclosing ? enclosing->origin_x : 0.0f;
    // Limits are kept relative to the context's origin, and the new context starts at 0: a limit
    // of 300 under an origin of 40 becomes 260. The NO_LIMIT markers are left unshifted so that
    // they still compare equal.
    if (layout->left_limit != -NO_LIMIT) layout->left_limit -= ex;
    if (layout->right_limit != NO_LIMIT) layout->right_limit -= ex;
    layout->floats = &own;
  }
  // Has to run on every way out after the swap, since layout->floats may point at own, which lives
  // on this call's stack.
  auto restore_context = [&] {
    layout->floats = enclosing;
    layout->left_limit = enclosing_left;
    layout->right_limit = enclosing_right;
  };

  const LayoutInputs inputs{available_width, available_height, definite_width, definite_height};
  // A box that shares its parent's float context is laid out afresh when a float of that
  // context overlaps it (its lines depend on the floats); when it is replayed, the floats it
  // placed join the context again.
  const bool float_bound = !own_context && b->current_valid && !floats_allow_replay(layout, b);
  // Unlike a recent entry, the current one describes the last full layout, so the runs and
  // children below the box still match it and the whole subtree can be skipped.
  if (!float_bound && b->current_valid && inputs_reusable(node, b->current.inputs, inputs) &&
      (b->current.pass == layout->pass || !node_dirty(node))) {
    restore_results(b, &b->current.results);
    if (!own_context && b->joined_floats) replay_floats(layout, node);
    restore_context();
    return;
  }
  // The first layout of a dirty node in a pass drops sizes measured before the change. Later
  // layouts in the same pass keep the entries added since.
  if (node_dirty(node) && b->current.pass != layout->pass) b->recent_count = 0;
  ++layout->document->layout_node_count;
  free_hidden_children(node);

  b->x = b->y = 0;
  b->width = b->height = 0;
  b->gutter = 0;
  b->content_width = b->content_height = 0;
  b->baseline = -1;
  b->run_count = 0;
  resolve_box_edges(layout, node, available_width);
  const float H = box_h(b);
  const float V = box_v(b);
  const bool content_box = l.box_sizing != KW_BORDER_BOX;

  // Width.
  if (definite_width < 0) {
    float w = resolve_length(l.width, available_width, -1);
    if (node->tag_id == TAG_IMG && w < 0) {
      float iw = 0;
      float ih = 0;
      image_box_size(node, -1, resolve_length(l.height, available_height, -1), &iw, &ih);
      w = iw;
    }
    const float margins = b->margin[1] + b->margin[3];
    if (w >= 0) {
      definite_width = w + (content_box ? H : 0);
    } else if (stretches(node, l.display)) {
      definite_width = available_width - margins;
    } else {
      definite_width = shrink_to_fit(layout, node, available_width - margins);
    }
    definite_width = clamp_width(s, b, definite_width, available_width);
  }
  if (!std::isfinite(definite_width)) definite_width = 0;
  b->width = max_of(H, definite_width);

  // Height.
  float height = -1;
  if (definite_height >= 0) {
    height = clamp_height(s, b, definite_height, available_height);
  } else {
    const float h = resolve_length(l.height, available_height, -1);
    if (h >= 0) height = clamp_height(s, b, h + (content_box ? V : 0), available_height);
  }
  // The box never gets shorter than its own padding and border, which also keeps ch from going
  // negative and being taken for the -1 of an unknown height.
  if (height >= 0 && height < V) height = V;
  const float cw = max_of(0.0f, b->width - H);
  const float ch = height >= 0 ? height - V : -1;

  const std::uint32_t floats_before = layout->floats->count;
  ArenaMark mark;
  // Whatever the formatting context takes from the arena is released right after it returns, so
  // nothing that outlives this call's dispatch may be kept there.
  arena_mark(&mark, layout->arena);
  float content = dispatch_content(layout, node, cw, ch);
  // Counted while layout->floats is still the context the content used. Floats in an own context
  // concern no one outside, hence 0.
  b->joined_floats = own_context ? 0 : static_cast<std::uint8_t>(std::min<std::uint32_t>(layout->floats->count - floats_before, 255));
  arena_rewind(layout->arena, &mark);
  if (!std::isfinite(content)) content = 0;

  // A box with its own float context grows to contain its floats. In a shared context they may
  // hang out below the box, and the enclosing owner accounts for them.
  if (own_context && own.count > 0) {
    float bottom = float_clear_bottom(&own, KW_BOTH);
    content = max_of(content, bottom);
  }
  restore_context();

  if (height < 0) {
    // The ratio sets a minimum, not a fixed height: content width 200 at ratio 2 gives 100, but
    // content 130 tall keeps 130.
    if (l.aspect_ratio > 0 && std::isfinite(l.aspect_ratio)) {
      const float ratio_height = content_box ? cw / l.aspect_ratio : b->width / l.aspect_ratio - V;
      content = max_of(content, ratio_height);
    }
    height = clamp_height(s, b, content + V, available_height);
  }
  b->height = height;
  // For a height of 40 with V of 10 and content of 20, the content moves down by 5. A button's
  // content is child boxes, the other controls' is text runs, and the baseline moves along with
  // either.
  if (centres_content(node) && height > V + content) {
    const float half = (height - V - content) / 2;
    if (node->tag_id == TAG_BUTTON) {
      for (Node* c = node->first_child; c; c = c->next_sibling) {
        if (c->layout_box && takes_part(c)) c->layout_box->y += half;
      }
    } else {
      for (std::uint32_t i = 0; i < b->run_count; ++i) b->runs[i].y += half;
    }
    if (b->baseline >= 0) b->baseline += half;
  }
  b->content_height = max_of(b->content_height, content);
  b->content_width = max_of(b->content_width, cw);

  // Reads the flags the children set when they were laid out, so it must come after the content
  // dispatch.
  b->positioned_inside = 0;
  for (const Node* c = node->first_child; c && !b->positioned_inside; c = c->next_sibling) {
    if (c->kind != NODE_ELEMENT || !c->computed_style) continue;
    b->positioned_inside = is_out_of_flow(c->computed_style) || (c->layout_box && c->layout_box->positioned_inside);
  }
  // Runs once width and height are final, because positioned children are placed against the
  // finished box.
  if (l.position != KW_STATIC || is_root_element(node)) layout_positioned_children(layout, node);

  b->current.inputs = inputs;
  store_results(b, &b->current.results);
  b->current.pass = layout->pass;
  b->current_valid = 1;
  // Keeps the three newest results, oldest first: a fourth shifts the list down and drops the
  // first.
  if (b->recent_count == 3) {
    std::memmove(&b->recent[0], &b->recent[1], sizeof b->recent[0] * 2);
    b->recent_count = 2;
  }
  b->recent[b->recent_count++] = b->current;
}

}  // namespace tui
