// The layout pass driver: restyle, the pass context, box storage and the clean-up after a pass.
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
#include "layout/flex.hpp"
#include "layout/grid/grid.hpp"
#include "layout/layout.hpp"
#include "layout/scroll_extent.hpp"
#include "layout/table.hpp"
#include "style/cascade.hpp"

namespace tui {

namespace {

void free_box(LayoutBox* box) {
  if (!box) return;
  mem_free(box->runs);
  mem_free(box->text_buffer);
  mem_free(box->transformed_text);
  mem_free(box);
}

void install_releaser() {
  static bool installed = false;
  if (!installed) {
    owned_part_releasers().layout_box = free_box;
    installed = true;
  }
}

// Clean subtrees hang only below nodes marked with the descendant bit.
void clear_dirty_tree(Node* top) {
  Node* n = top;
  while (n) {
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

void layout_pass(Document* document, float width, float height, const TextMeasurer* measurer) {
  const unsigned long failures_before = allocation_failures();
  Node* root = root_element(document);
  if (width != document->viewport_width || height != document->viewport_height) {
    const bool media = document->html && media_queries_changed(document, document->viewport_width,
                                                               document->viewport_height, width, height);
    document->viewport_width = width;
    document->viewport_height = height;
    document->needs_restyle_or_relayout = 1;
    if (media && root) root->dirty |= DIRTY_STYLE;
  }
  restyle(document);
  root = root_element(document);
  if (!root) return;
  if (!document->needs_restyle_or_relayout && root->layout_box) {
    document->layout_node_count = 0;
    clear_dirty_tree(document->root);
    return;
  }
  document->needs_restyle_or_relayout = 0;
  install_releaser();

  Arena arena;
  arena_init(&arena, 0);
  LayoutContext layout{};
  layout.document = document;
  layout.measurer = measurer && measurer->measure ? *measurer : fallback_text_measurer();
  layout.arena = &arena;
  layout.pass = ++document->layout_counter;
  layout.floats = nullptr;
  layout.left_limit = -NO_LIMIT;
  layout.right_limit = NO_LIMIT;
  document->in_layout = 1;
  document->layout_node_count = 0;

  if (root->computed_style) {
    layout_node(&layout, root, width, height, -1, -1);
    if (LayoutBox* b = root->layout_box) {
      b->x = b->margin[3];
      b->y = b->margin[0];
    }
  }
  // Scroll offsets stay inside the new scroll ranges.
  for (Node* n = document->all_nodes; n; n = n->all_next) {
    if (n->layout_box && (n->scroll_x != 0 || n->scroll_y != 0)) scroll_clamp(n);
  }
  if (allocation_failures() == failures_before) {
    clear_dirty_tree(document->root);
  } else {
    // Boxes of a pass that ran short of memory are incomplete: the next pass lays every node out
    // again instead of replaying them from the layout caches.
    for (Node* n = document->all_nodes; n; n = n->all_next) n->dirty |= DIRTY_LAYOUT;
    document->needs_restyle_or_relayout = 1;
  }
  document->root->dirty |= DIRTY_PAINT;
  arena_free(&arena);
  document->in_layout = 0;
}

}  // namespace

LayoutBox* ensure_box(Node* node) {
  if (!node->layout_box) {
    install_releaser();
    auto* b = static_cast<LayoutBox*>(mem_calloc(1, sizeof(LayoutBox)));
    if (!b) return nullptr;
    b->baseline = -1;
    node->layout_box = b;
  }
  return node->layout_box;
}

void layout_box_free(Node* node) {
  free_box(node->layout_box);
  node->layout_box = nullptr;
}

void document_layout(Document* document, float width, float height, const TextMeasurer* measurer) {
  if (!document || document->in_layout || !root_element(document)) return;
  // A broken window size must not turn every box into NaN.
  if (!std::isfinite(width) || width < 0) width = 0;
  if (!std::isfinite(height) || height < 0) height = 0;
  // Images the pass found missing are asked for; an answer given at once changes sizes, so the
  // pass runs again (three times at most).
  for (int pass = 0; pass < 3; ++pass) {
    layout_pass(document, width, height, measurer);
    if (!request_missing_images(document) || !root_element(document)) break;
  }
}

}  // namespace tui
