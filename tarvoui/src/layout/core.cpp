// The layout pass driver, the per-node layout routine with its cache, and box sizing.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "core/memory.hpp"
#include "core/tags.hpp"
#include "dom/dom.hpp"
#include "dom/owned_parts.hpp"
#include "host/author_sheet.hpp"
#include "images/image_registry.hpp"
#include "layout/flex.hpp"
#include "layout/grid/grid.hpp"
#include "layout/layout.hpp"
#include "layout/table.hpp"
#include "scroll/scroll.hpp"
#include "style/cascade.hpp"

namespace tui {
namespace {

// Lays out a document from its root element down. document_layout cleans the window size, then
// layout_pass restyles, sets up the shared context and lays out the root with layout_node. That
// routine settles a box's edges and width, hands the content to the flex, grid, table or block
// code, and then settles the height. Boxes remember earlier results, and the pass number together
// with the dirty bits decides whether one may be reused. The layout bits are therefore cleared at
// the end of the pass, after the last cache test.
const computed_style* style_of(const Node* n) { return n->computed_style; }

bool is_percent_unit(const css_length& l) { return is_percent_length(l); }

void free_box(layout_box* b) {
  if (!b) return;
  mem_free(b->runs);
  mem_free(b->text_buffer);
  mem_free(b->transformed_text);
  mem_free(b);
}

// ensure_box calls this before it allocates, so the box it attaches to a node already has its
// release hook.
void install_releaser() {
  static bool installed = false;
  if (!installed) {
    owned_part_releasers().layout_box = free_box;
    installed = true;
  }
}

// Tells whether an automatic width fills the available space or shrinks to the content. Inputs,
// selects, text areas and buttons shrink even when they are displayed as blocks.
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

float shrink_to_fit(layout_context* cx, Node* node, float available) {
  float mn = 0;
  float mx = 0;
  intrinsic_widths(cx, node, &mn, &mx);
  // The minimum wins over the available width. With a minimum of 50 and a maximum of 200, 120
  // available gives 120, and 30 available gives 50.
  return max_of(mn, min_of(mx, available));
}

void store_results(const layout_box* b, layout_results* r) {
  r->width = b->width;
  r->height = b->height;
  r->content_width = b->content_width;
  r->content_height = b->content_height;
  r->baseline = b->baseline;
  // The edges array holds margins at 0 to 3, borders at 4 to 7 and padding at 8 to 11;
  // restore_results must read the same layout.
  std::memcpy(r->edges, b->margin, sizeof b->margin);
  std::memcpy(r->edges + 4, b->border, sizeof b->border);
  std::memcpy(r->edges + 8, b->padding, sizeof b->padding);
}

// Brings back this box's own sizes and edges. Its position and the boxes of its children are left
// as they are.
void restore_results(layout_box* b, const layout_results* r) {
  b->width = r->width;
  b->height = r->height;
  b->content_width = r->content_width;
  b->content_height = r->content_height;
  b->baseline = r->baseline;
  std::memcpy(b->margin, r->edges, sizeof b->margin);
  std::memcpy(b->border, r->edges + 4, sizeof b->border);
  std::memcpy(b->padding, r->edges + 8, sizeof b->padding);
}

// Tells whether a result computed for one set of inputs also holds for another. Definite sizes
// must be equal, but a change in the available size matters only if the style depends on it. A box
// with a definite width of 200 can keep its result when the available width goes from 400 to 500,
// unless a margin, padding or width limit is a percentage.
bool inputs_reusable(const Node* node, const layout_inputs& cached, const layout_inputs& now) {
  if (cached.definite_width != now.definite_width || cached.definite_height != now.definite_height) return false;
  if (is_root_element(node)) {
    return cached.available_width == now.available_width && cached.available_height == now.available_height;
  }
  const style_layout& l = style_of(node)->layout;
  if (cached.available_width != now.available_width) {
    // -1 means the width was worked out from the available width, so a change there makes the old
    // result useless.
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

// The descendant bit counts too, because changed content below can change this box's size.
bool node_dirty(const Node* n) { return (n->dirty & (DIRTY_STYLE | DIRTY_LAYOUT | DIRTY_DESCENDANT)) != 0; }

// A hidden subtree keeps no geometry: its nodes must read as having no box.
void free_subtree_boxes(Node* top) {
  Node* n = top;
  while (n) {
    layout_box_free(n);
    if (n->first_child) {
      n = n->first_child;
      continue;
    }
    while (n != top && !n->next_sibling) n = n->parent;
    // Ending at top keeps the walk from moving on to the siblings of the subtree.
    n = (n == top) ? nullptr : n->next_sibling;
  }
}

// Frees the boxes of children that no longer take part in layout.
void free_hidden_children(Node* node) {
  for (Node* c = node->first_child; c; c = c->next_sibling) {
    if (!c->layout_box) continue;
    bool hidden = false;
    if (c->kind == NODE_TEXT) {
      // A text child is judged by its parent's style, an element by its own.
      hidden = !style_of(node) || style_of(node)->layout.display == DISPLAY_NONE;
    } else if (c->kind == NODE_ELEMENT) {
      const computed_style* s = style_of(c);
      hidden = !s || s->layout.display == DISPLAY_NONE || s->layout.display == DISPLAY_TABLE_COLUMN;
    }
    if (hidden) free_subtree_boxes(c);
  }
}

// Clean subtrees hang only below nodes marked with the descendant bit.
void clear_dirty_tree(Node* top) {
  Node* n = top;
  while (n) {
    // The bit has to be read before the next line clears it, or the walk would not go down and the
    // nodes below would stay dirty.
    const bool descend = n->dirty & DIRTY_DESCENDANT;
    n->dirty = static_cast<std::uint8_t>(n->dirty & ~(DIRTY_LAYOUT | DIRTY_DESCENDANT));
    if (descend && n->first_child) {
      n = n->first_child;
      continue;
    }
    while (n != top && !n->next_sibling) n = n->parent;
    n = (n == top) ? nullptr : n->next_sibling;
  }
}

// Lays out the content for content width cw and content height ch, where ch is -1 if unknown, and
// returns the height the content needs.
float dispatch_content(layout_context* cx, Node* node, float cw, float ch) {
  if (node->tag_id == TAG_IMG) {
    float w = 0;
    float h = 0;
    // The height follows from the width already chosen. A natural size of 400 x 200 at cw 100
    // gives 50, unless a height attribute sets it.
    image_box_size(node, cw, -1, &w, &h);
    return h;
  }
  const std::uint8_t display = node->computed_style->layout.display;
  if (display == DISPLAY_FLEX || display == DISPLAY_INLINE_FLEX) return layout_flex(cx, node, cw, ch);
  if (display == DISPLAY_GRID || display == DISPLAY_INLINE_GRID) {
    return layout_grid(cx, node, cw, ch, grid_min_content_height(node, ch));
  }
  if (display == DISPLAY_TABLE || display == DISPLAY_INLINE_TABLE) return layout_table(cx, node, cw, ch, ch);
  // Flex, grid, table and form-control layouts join here as they are built; until then their
  // elements flow as blocks.
  return layout_block_flow(cx, node, cw, ch);
}

void layout_pass(Document* d, float width, float height, const TextMeasurer* measurer) {
  Node* root = root_element(d);
  if (width != d->viewport_width || height != d->viewport_height) {
    // This has to run before the stored viewport is overwritten, since it compares the old size
    // with the new one. If a media query changes its answer, the root's style is marked dirty for
    // the restyle below.
    const bool media = d->html && media_queries_changed(d, d->viewport_width, d->viewport_height, width, height);
    d->viewport_width = width;
    d->viewport_height = height;
    d->needs_restyle_or_relayout = 1;
    if (media && root) root->dirty |= DIRTY_STYLE;
  }
  restyle(d);
  root = root_element(d);
  if (!root) return;
  // The flag is tested after the restyle, so a restyle that raises it still leads to a full pass.
  // Otherwise the existing boxes stand and just the dirty bits are dropped.
  if (!d->needs_restyle_or_relayout && root->layout_box) {
    d->layout_node_count = 0;
    clear_dirty_tree(d->root);
    return;
  }
  d->needs_restyle_or_relayout = 0;
  install_releaser();

  Arena arena;
  arena_init(&arena, 0);
  layout_context cx{};
  cx.document = d;
  // A measurer without a callback is replaced here, so the code below can call measure without
  // testing it.
  cx.measurer = measurer && measurer->measure ? *measurer : fallback_text_measurer();
  cx.arena = &arena;
  // Cache entries carry this number. An entry made in this pass stays usable although its node's
  // dirty bits are still set.
  cx.pass = ++d->layout_counter;
  cx.floats = nullptr;
  cx.left_limit = -NO_LIMIT;
  cx.right_limit = NO_LIMIT;
  // While this is set, document_layout returns at once, so a call made from inside the measuring
  // callback cannot start a second pass over half-built boxes.
  d->in_layout = 1;
  d->layout_node_count = 0;

  if (root->computed_style) {
    // The two -1 values leave the root's width and height to its style and content, with the
    // window as the available space.
    layout_node(&cx, root, width, height, -1, -1);
    if (layout_box* b = root->layout_box) {
      // Boxes are placed by their container, but the root has none here, so its own left and top
      // margins place it.
      b->x = b->margin[3];
      b->y = b->margin[0];
    }
  }
  // Scroll offsets stay inside the new scroll ranges.
  for (Node* n = d->all_nodes; n; n = n->all_next) {
    if (n->layout_box && (n->scroll_x != 0 || n->scroll_y != 0)) scroll_clamp(n);
  }
  // Clearing the bits any earlier would make changed nodes look unchanged to the cache tests.
  clear_dirty_tree(d->root);
  d->root->dirty |= DIRTY_PAINT;
  arena_free(&arena);
  d->in_layout = 0;
}

}  // namespace

std::int32_t to_int_checked(float value) {
  if (!std::isfinite(value)) return 0;
  // Near this size floats are 128 apart, and the next one up is 2147483648, which does not fit.
  // Casting an out-of-range float is undefined, so large values stop at the limits, while NaN and
  // infinities give 0.
  if (value >= 2147483520.0f) return INT32_MAX;
  if (value <= -2147483648.0f) return INT32_MIN;
  return static_cast<std::int32_t>(value);
}

bool is_percent_length(const css_length& v) {
  const std::uint32_t unit = length_unit(v);
  // A mixed length counts as a percentage when the upper 16 bits of its unit are not zero. With
  // zero there it does not depend on the base size.
  return unit == UNIT_PERCENT || (unit == UNIT_PX_PERCENT && (v.unit >> 16) != 0);
}

bool is_root_element(const Node* n) { return n && n->parent && n->parent->kind == NODE_ROOT && n->kind == NODE_ELEMENT; }

// Returns the node's box and creates a zeroed one on first use. The result is null when memory
// runs out, so callers have to test it.
layout_box* ensure_box(Node* node) {
  if (!node->layout_box) {
    install_releaser();
    auto* b = static_cast<layout_box*>(mem_calloc(1, sizeof(layout_box)));
    if (!b) return nullptr;
    // -1 stands for "no baseline", because 0 is a valid position.
    b->baseline = -1;
    node->layout_box = b;
  }
  return node->layout_box;
}

void layout_box_free(Node* node) {
  free_box(node->layout_box);
  // The cleared pointer marks the node as having no box and lets ensure_box start afresh.
  node->layout_box = nullptr;
}

float used_line_height(const computed_style* s) {
  const style_layout& l = s->layout;
  if (length_unit(l.line_height) == UNIT_PX) return l.line_height.value;
  // A value in any unit other than px is taken as a multiple of the font size: 1.5 at size 16
  // gives 24.
  return l.line_height.value * l.font_size;
}

void style_font(const computed_style* s, font_desc* f) {
  f->family = s->layout.font_family;
  f->size = s->layout.font_size;
  f->weight = s->layout.font_weight;
  f->italic = s->layout.font_style == KW_ITALIC ? 1 : 0;
  f->decoration = static_cast<std::uint8_t>(s->paint.text_decoration & 3);
  f->letter_spacing = s->layout.letter_spacing;
  f->language = s->layout.language;
}

// Gives the text that layout works with, which is the transformed copy if the box has one. That
// copy belongs to the box, so the pointer dies with it. Its length is counted up to the closing
// zero byte, while the node's own text brings its stored length.
const char* layout_text(const Node* node, std::uint32_t* length) {
  if (node->layout_box && node->layout_box->transformed_text) {
    *length = static_cast<std::uint32_t>(std::strlen(node->layout_box->transformed_text));
    return node->layout_box->transformed_text;
  }
  *length = node->text_length;
  return node->text ? node->text : "";
}

void resolve_box_edges(layout_context* cx, Node* node, float base) {
  layout_box* b = node->layout_box;
  const style_layout& l = node->computed_style->layout;
  // All four sides take their percentages from the same base. A negative base stands for an
  // unknown size and is raised to 0, so percentages then come to nothing.
  const float edge_base = max_of(0.0f, base);
  for (int i = 0; i < 4; ++i) {
    b->margin[i] = resolve_length(l.margin[i], edge_base, 0);
    // Padding and borders are held at 0 or more, whereas margins may stay negative.
    b->padding[i] = max_of(0.0f, resolve_length(l.padding[i], edge_base, 0));
    b->border[i] = std::isfinite(l.border_width[i]) ? max_of(0.0f, l.border_width[i]) : 0.0f;
  }
  if (cx && cx->border_override_node == node) std::memcpy(b->border, cx->border_override, sizeof b->border);
  // This comes after the border override, so a collapsing table ends up without a border of its
  // own even when it is the override node.
  if ((l.display == DISPLAY_TABLE || l.display == DISPLAY_INLINE_TABLE) && l.border_collapse) {
    for (float& w : b->border) w = 0;
  }
  b->gutter = (l.scrollbar_gutter == KW_STABLE && is_scroll_container(node)) ? 10.0f : 0.0f;
}

// Applies the width limits to the border-box width w. Limits given for the content box are widened
// by the box's edges first: a max width of 100 with edges of 20 allows 120. A limit that resolves
// to a negative value counts as not set.
float clamp_width(const computed_style* s, const layout_box* b, float w, float base) {
  const style_layout& l = s->layout;
  const float e = l.box_sizing == KW_BORDER_BOX ? 0.0f : box_h(b);
  const float mx = resolve_length(l.max_width, base, -1);
  float f = mx < 0 ? w : min_of(mx + e, w);
  const float mn = resolve_length(l.min_width, base, -1);
  // The minimum is applied after the maximum, so it wins when the two conflict.
  if (mn >= 0) f = max_of(mn + e, f);
  return max_of(0.0f, f);
}

float clamp_height(const computed_style* s, const layout_box* b, float h, float base) {
  const style_layout& l = s->layout;
  const float e = l.box_sizing == KW_BORDER_BOX ? 0.0f : box_v(b);
  const float mx = resolve_length(l.max_height, base, -1);
  float f = mx < 0 ? h : min_of(mx + e, h);
  const float mn = resolve_length(l.min_height, base, -1);
  if (mn >= 0) f = max_of(mn + e, f);
  return max_of(0.0f, f);
}

// Gives a node's size for the inputs, for callers that are measuring. A hit in the recent results
// restores just the numbers of this box, so the children may still stand as another layout left
// them. Final placement goes through layout_node.
void layout_node_cached(layout_context* cx, Node* node, float aw, float ah, float dw, float dh) {
  layout_box* b = node->layout_box;
  // Boxes that share a float context have their lines and floats bound to it.
  const bool float_bound = b && cx->floats && node->computed_style && !starts_float_context(node) &&
                           (cx->floats->count > 0 || b->joined_floats);
  if (b && node->computed_style && !float_bound) {
    const layout_inputs now{aw, ah, dw, dh};
    for (int i = b->recent_count - 1; i >= 0; --i) {
      const layout_cache_entry& e = b->recent[i];
      if ((e.pass == cx->pass || !node_dirty(node)) && inputs_reusable(node, e.inputs, now)) {
        restore_results(b, &e.results);
        return;
      }
    }
  }
  layout_node(cx, node, aw, ah, dw, dh);
}

// Lays out one element. aw and ah are the available sizes; dw and dh are definite border-box
// sizes, or negative when the element has to find its own. The caller sets the final position.
void layout_node(layout_context* cx, Node* node, float aw, float ah, float dw, float dh) {
  if (node->kind != NODE_ELEMENT || !node->computed_style) return;
  layout_box* b = ensure_box(node);
  if (!b) return;
  const computed_style* s = node->computed_style;
  const style_layout& l = s->layout;

  float_context* enclosing = cx->floats;
  const float enclosing_left = cx->left_limit;
  const float enclosing_right = cx->right_limit;
  // A box that starts a float context keeps it on the stack, so cx->floats must be put back before
  // this function returns.
  float_context own;
  const bool own_context = starts_float_context(node) || !enclosing;
  if (own_context) {
    own.count = 0;
    own.origin_x = 0;
    own.origin_y = 0;
    const float ex = enclosing ? enclosing->origin_x : 0.0f;
    // The limits are moved into the new context's coordinates: a limit of 300 with an enclosing
    // origin of 40 becomes 260. The NO_LIMIT marks are left alone so that later comparisons with
    // them still hold.
    if (cx->left_limit != -NO_LIMIT) cx->left_limit -= ex;
    if (cx->right_limit != NO_LIMIT) cx->right_limit -= ex;
    cx->floats = &own;
  }
  auto restore_context = [&] {
    cx->floats = enclosing;
    cx->left_limit = enclosing_left;
    cx->right_limit = enclosing_right;
  };

  // The inputs are copied now because dw is overwritten below, and the cache must be keyed by what
  // the caller asked for.
  const layout_inputs inputs{aw, ah, dw, dh};
  // A box that shares its parent's float context is laid out afresh when a float of that
  // context overlaps it (its lines depend on the floats); when it is replayed, the floats it
  // placed join the context again.
  const bool float_bound = !own_context && b->current_valid && !floats_allow_replay(cx, b);
  // Just the current entry is tried here, not the recent ones, because it records the last full
  // layout, the one that placed the children. The results are restored even on a hit, since a
  // measuring call may have left an older size in the box.
  if (!float_bound && b->current_valid && inputs_reusable(node, b->current.inputs, inputs) &&
      (b->current.pass == cx->pass || !node_dirty(node))) {
    restore_results(b, &b->current.results);
    if (!own_context && b->joined_floats) replay_floats(cx, node);
    restore_context();
    return;
  }
  // On the first layout of a dirty node in this pass, its recent entries describe old content and
  // are dropped. On later visits the entries were made in this pass and are kept.
  if (node_dirty(node) && b->current.pass != cx->pass) b->recent_count = 0;
  ++cx->document->layout_node_count;
  free_hidden_children(node);

  // Content layouts raise values such as content_width with a maximum, so numbers left from the
  // last run would stick if they were not reset.
  b->x = b->y = 0;
  b->width = b->height = 0;
  b->gutter = 0;
  b->content_width = b->content_height = 0;
  b->baseline = -1;
  b->run_count = 0;
  resolve_box_edges(cx, node, aw);
  const float H = box_h(b);
  const float V = box_v(b);
  const bool content_box = l.box_sizing != KW_BORDER_BOX;

  // Width.
  if (dw < 0) {
    float w = resolve_length(l.width, aw, -1);
    // An image without a set width takes it from its attributes or its natural size, helped by a
    // set height, before the general rules apply.
    if (node->tag_id == TAG_IMG && w < 0) {
      float iw = 0;
      float ih = 0;
      image_box_size(node, -1, resolve_length(l.height, ah, -1), &iw, &ih);
      w = iw;
    }
    const float margins = b->margin[1] + b->margin[3];
    if (w >= 0) {
      // From here dw is a border-box width. A content-box width of 100 with edges of 20 gives 120;
      // a stretched box with 400 available and margins of 30 gives 370.
      dw = w + (content_box ? H : 0);
    } else if (stretches(node, l.display)) {
      dw = aw - margins;
    } else {
      dw = shrink_to_fit(cx, node, aw - margins);
    }
    dw = clamp_width(s, b, dw, aw);
  }
  if (!std::isfinite(dw)) dw = 0;
  // The box is at least as wide as its own edges, so the content width cannot fall below 0.
  b->width = max_of(H, dw);

  // Height.
  float height = -1;
  // Unlike a definite width, a definite height is clamped too. A height of -1 stays automatic
  // until the content is known.
  if (dh >= 0) {
    height = clamp_height(s, b, dh, ah);
  } else {
    const float h = resolve_length(l.height, ah, -1);
    if (h >= 0) height = clamp_height(s, b, h + (content_box ? V : 0), ah);
  }
  if (height >= 0 && height < V) height = V;
  const float cw = max_of(0.0f, b->width - H);
  const float ch = height >= 0 ? height - V : -1;

  // The growth of this count tells how many floats the content added to the shared context. It is
  // capped at 255 because the field holds one byte, and 256 would wrap to 0 and read as none.
  const std::uint32_t floats_before = cx->floats->count;
  ArenaMark mark;
  // What the content layout takes from the arena is scratch space and is given back right after
  // it. Anything that must outlive the call belongs in the boxes.
  arena_mark(&mark, cx->arena);
  float content = dispatch_content(cx, node, cw, ch);
  b->joined_floats = own_context ? 0 : static_cast<std::uint8_t>(std::min<std::uint32_t>(cx->floats->count - floats_before, 255));
  arena_rewind(cx->arena, &mark);
  if (!std::isfinite(content)) content = 0;

  // A box with its own float context grows to hold its floats, even where they reach below the
  // text.
  if (own_context && own.count > 0) {
    float bottom = float_clear_bottom(&own, KW_BOTH);
    content = max_of(content, bottom);
  }
  restore_context();

  if (height < 0) {
    // The ratio acts when the height is automatic, and as a minimum for the content. A ratio of 2
    // with a border-box width of 200 and vertical edges of 20 gives 80 of content, so 100 in
    // total.
    if (l.aspect_ratio > 0 && std::isfinite(l.aspect_ratio)) {
      const float ratio_height = content_box ? cw / l.aspect_ratio : b->width / l.aspect_ratio - V;
      content = max_of(content, ratio_height);
    }
    height = clamp_height(s, b, content + V, ah);
  }
  b->height = height;
  // A button taller than its content centres it. With height 40, edges 10 and content 16, the
  // children and the baseline move down by 7.
  if (node->tag_id == TAG_BUTTON && height > V + content) {
    const float half = (height - V - content) / 2;
    for (Node* c = node->first_child; c; c = c->next_sibling) {
      if (c->layout_box && takes_part(c)) c->layout_box->y += half;
    }
    if (b->baseline >= 0) b->baseline += half;
  }
  b->content_height = max_of(b->content_height, content);
  b->content_width = max_of(b->content_width, cw);

  // The flag passes up from child to parent, which works because the children in the flow have
  // been laid out by now.
  b->positioned_inside = 0;
  for (const Node* c = node->first_child; c && !b->positioned_inside; c = c->next_sibling) {
    if (c->kind != NODE_ELEMENT || !c->computed_style) continue;
    b->positioned_inside = is_out_of_flow(c->computed_style) || (c->layout_box && c->layout_box->positioned_inside);
  }
  // Out-of-flow boxes come last because this box's size has to be final first.
  if (l.position != KW_STATIC || is_root_element(node)) layout_positioned_children(cx, node);

  b->current.inputs = inputs;
  store_results(b, &b->current.results);
  b->current.pass = cx->pass;
  b->current_valid = 1;
  // Three results are kept. When full, the oldest drops out at the front and the new one goes to
  // the end.
  if (b->recent_count == 3) {
    std::memmove(&b->recent[0], &b->recent[1], sizeof b->recent[0] * 2);
    b->recent_count = 2;
  }
  b->recent[b->recent_count++] = b->current;
}

void document_layout(Document* d, float width, float height, const TextMeasurer* measurer) {
  if (!d || d->in_layout || !root_element(d)) return;
  // A broken window size must not turn every box into NaN.
  if (!std::isfinite(width) || width < 0) width = 0;
  if (!std::isfinite(height) || height < 0) height = 0;
  // Image requests the pass flags would be issued here and the pass repeated (at most three
  // times); no image registry reports requests yet, so one pass settles the layout.
  layout_pass(d, width, height, measurer);
}

// Finds an image's size, where a negative width or height means unknown. Unknown sides are first
// taken from the attributes. If one is still missing it follows from the natural proportions, and
// if both are missing the natural size is used.
void image_box_size(const Node* node, float width, float height, float* out_w, float* out_h) {
  float natural_w = 0;
  float natural_h = 0;  // unregistered names are 0 x 0
  Document* d = node->document;
  if (const Atom src_name = atom_find(&d->atoms, "src", 3)) {
    const Attribute* src = find_attribute(node, src_name);
    // Interned, so that a name nobody registered yet can be queued for the request callback.
    const Atom image = src && src->value_length ? atom(&d->atoms, src->value, src->value_length) : 0;
    if (const ImageEntry* e = image_lookup(d, image)) {
      natural_w = static_cast<float>(e->width);
      natural_h = static_cast<float>(e->height);
    }
  }
  auto attribute_number = [&](const char* name) -> float {
    const Atom a = atom_find(&d->atoms, name, std::strlen(name));
    if (!a) return -1;
    const Attribute* at = find_attribute(node, a);
    if (!at || !at->value) return -1;
    float v = 0;
    const char* end = at->value + at->value_length;
    const auto r = std::from_chars(at->value, end, v);
    // Parsing stops at the first byte that does not belong to the number, so "120px" reads as 120.
    // Zero and negative numbers count as not given.
    return (r.ec == std::errc{} && std::isfinite(v) && v > 0) ? v : -1;
  };
  if (width < 0) width = attribute_number("width");
  if (height < 0) height = attribute_number("height");
  // Two known sides are kept as they are, even if they distort the image.
  if (width >= 0 && height >= 0) {
  } else if (width >= 0) {
    // A natural size of 400 x 200 at width 100 gives 50. The test avoids dividing by 0 for an
    // image that is not registered.
    height = natural_w > 0 ? natural_h * width / natural_w : 0;
  } else if (height >= 0) {
    width = natural_h > 0 ? natural_w * height / natural_h : 0;
  } else {
    width = natural_w;
    height = natural_h;
  }
  *out_w = width;
  *out_h = height;
}

}  // namespace tui
