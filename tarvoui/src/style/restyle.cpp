// The restyle walk: dirty subtrees, style sharing, change classification and the arenas.
#include "core/memory.hpp"
#include "css/vocabulary.hpp"
#include "dom/dom.hpp"
#include "host/frame_steps.hpp"
#include "style/animations.hpp"
#include "style/cascade.hpp"
#include "style/generated_nodes.hpp"

namespace tui {
namespace {

struct walk_mode {
  bool no_transitions;
  bool fresh_arena;  // old styles are in the spare arena, which is emptied afterwards
};

bool is_real_element(const Node* n) { return n && n->kind == NODE_ELEMENT && n->generated_kind == 0; }

const Node* previous_element(const Node* n) {
  for (const Node* s = n->prev_sibling; s; s = s->prev_sibling) {
    if (is_real_element(s)) return s;
  }
  return nullptr;
}

int element_index(const Node* n) {
  int i = 0;
  for (const Node* s = previous_element(n); s; s = previous_element(s)) {
    if (++i >= 32) return -1;
  }
  return i;
}

const Node* element_child(const Node* parent, int index) {
  int i = 0;
  for (const Node* c = parent->first_child; c; c = c->next_sibling) {
    if (!is_real_element(c)) continue;
    if (i++ == index) return c;
  }
  return nullptr;
}

// The element at the same place under the previous sibling of an ancestor (the cell in the same
// column of the previous row, for example).
const Node* cousin_element(const Node* e) {
  int path[4];
  const Node* level = e;
  for (int depth = 0; depth < 4 && level; ++depth) {
    const int index = element_index(level);
    if (index < 0) return nullptr;
    path[depth] = index;
    const Node* parent = level->parent;
    if (!is_real_element(parent)) return nullptr;
    const Node* uncle = previous_element(parent);
    if (uncle) {
      const Node* n = uncle;
      for (int k = depth; k >= 0 && n; --k) n = element_child(n, path[k]);
      return n;
    }
    level = parent;
  }
  return nullptr;
}

bool shares_with(const Node* candidate, const computed_style* style) {
  return candidate && candidate->computed_style && !candidate->animation &&
         std::memcmp(candidate->computed_style, style, sizeof *style) == 0;
}

void mark_layout_ancestors(Node* n) {
  for (Node* a = n->parent; a && !(a->dirty & DIRTY_DESCENDANT); a = a->parent) a->dirty |= DIRTY_DESCENDANT;
}

void classify_change(Document* d, Node* n, const computed_style* old_style, const computed_style* fresh) {
  if (!old_style || !same_layout(*old_style, *fresh)) {
    n->dirty |= DIRTY_LAYOUT | DIRTY_PAINT;
    d->needs_restyle_or_relayout = 1;
  } else if (!same_paint(*old_style, *fresh) || !same_transforms(*old_style, *fresh)) {
    n->dirty |= DIRTY_PAINT;
  }
  if (n->dirty & DIRTY_LAYOUT) mark_layout_ancestors(n);
}

// A node that could not be styled in a fresh arena must not keep a style from the old one.
void leave_unstyled(Node* top) {
  Node* n = top;
  while (n) {
    n->computed_style = nullptr;
    if (n->first_child) {
      n = n->first_child;
      continue;
    }
    while (n != top && !n->next_sibling) n = n->parent;
    n = n == top ? nullptr : n->next_sibling;
  }
  top->dirty |= DIRTY_STYLE;
  for (Node* a = top->parent; a && !(a->dirty & DIRTY_DESCENDANT); a = a->parent) a->dirty |= DIRTY_DESCENDANT;
}

// Restyles one element; false when its style could not be computed.
bool restyle_element(Document* d, Node* n, const walk_mode& mode) {
  const computed_style* parent = n->parent && n->parent->kind == NODE_ELEMENT ? n->parent->computed_style : nullptr;
  const computed_style* old_style = mode.no_transitions ? nullptr : n->computed_style;
  const bool had_animation = n->animation != nullptr;
  ArenaMark mark;
  arena_mark(&mark, &d->style_arena);
  computed_style* fresh = compute_style(d, n, parent);
  if (!fresh) return false;
  start_transitions(d, n, old_style, fresh);
  if (!had_animation && !n->animation) {
    const Node* first = previous_element(n);
    const Node* second = first ? previous_element(first) : nullptr;
    const Node* candidates[3] = {first, second, cousin_element(n)};
    for (const Node* c : candidates) {
      if (shares_with(c, fresh)) {
        arena_rewind(&d->style_arena, &mark);
        fresh = c->computed_style;
        break;
      }
    }
  }
  const computed_style* previous = n->computed_style;
  n->computed_style = fresh;
  n->dirty = static_cast<std::uint8_t>(n->dirty & ~DIRTY_STYLE);
  classify_change(d, n, mode.fresh_arena ? (mode.no_transitions ? nullptr : previous) : previous, fresh);
  return update_generated_nodes(d, n, mode.no_transitions);
}

void restyle_tree(Document* d, bool force_all, const walk_mode& mode) {
  Node* top = d->root;
  Node* force_top = force_all ? top : nullptr;
  Node* n = top->first_child;
  while (n) {
    bool descend = false;
    if (n->kind == NODE_TEXT) {
      const Node* p = n->parent;
      n->computed_style = p && p->kind == NODE_ELEMENT ? p->computed_style : nullptr;
      n->dirty = static_cast<std::uint8_t>(n->dirty & ~DIRTY_STYLE);
    } else if (n->kind == NODE_ELEMENT && n->generated_kind) {
      n->dirty = static_cast<std::uint8_t>(n->dirty & ~DIRTY_STYLE);  // styled with its element
    } else if (n->kind == NODE_ELEMENT) {
      if (force_top || (n->dirty & DIRTY_STYLE)) {
        if (restyle_element(d, n, mode)) {
          descend = true;
          if (!force_top) force_top = n;
        } else if (mode.fresh_arena) {
          leave_unstyled(n);
          if (cascade_state* c = cascade_of(d)) c->full_restyle_failed = 1;
        }
      } else {
        descend = (n->dirty & DIRTY_DESCENDANT) != 0;
      }
    }
    if (descend && n->first_child) {
      n = n->first_child;
      continue;
    }
    while (n != top && !n->next_sibling) {
      n = n->parent;
      if (n == force_top) force_top = nullptr;
    }
    if (n == top) break;
    if (n == force_top) force_top = nullptr;
    n = n->next_sibling;
  }
}

// Styles of the whole tree into an emptied arena; the old ones stay readable in the spare arena
// until the walk is over.
void restyle_into_fresh_arena(Document* d, cascade_state* c, bool no_transitions) {
  const Arena old = d->style_arena;
  d->style_arena = c->spare;
  c->spare = old;
  arena_reset(&d->style_arena);
  restyle_tree(d, true, walk_mode{no_transitions, true});
  arena_reset(&c->spare);
}

}  // namespace

void restyle(Document* d) {
  if (!root_element(d)) return;
  if (document_styles_init(d) != 0) return;
  cascade_state* c = cascade_of(d);
  if (!d->repaint_all && c->spare.first) {
    arena_free(&c->spare);
    arena_init(&c->spare, 0);
  }
  if (d->root->dirty & DIRTY_STYLE) {
    d->root->dirty = static_cast<std::uint8_t>(d->root->dirty & ~DIRTY_STYLE);
    restyle_into_fresh_arena(d, c, true);
    c->size_after_restyle = d->style_arena.total;
  } else if (d->root->dirty & DIRTY_DESCENDANT) {
    restyle_tree(d, false, walk_mode{false, false});
    const std::uint64_t size = d->style_arena.total;
    if (size > 2 * c->size_after_restyle && size - c->size_after_restyle > COMPACTION_MIN_GROWTH) {
      restyle_into_fresh_arena(d, c, false);
      c->size_after_restyle = d->style_arena.total;
      d->repaint_all = 1;
    }
  }
}

bool viewport_units_resolved(const Document* d) {
  const cascade_state* c = cascade_of(d);
  return c && c->viewport_unit_seen;
}

std::uint32_t computed_background(const Node* element) {
  return element && element->computed_style ? element->computed_style->paint.background_color : 0;
}

}  // namespace tui
