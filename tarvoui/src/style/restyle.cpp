// The restyle walk: dirty subtrees, style sharing, change classification and the arenas.
#include "memory/memory.hpp"
#include "css/vocabulary.hpp"
#include "dom/dom.hpp"
#include "style/computed_style.hpp"
#include "style/animations.hpp"
#include "style/cascade.hpp"
#include "style/generated_nodes.hpp"
#include "style/rule_index.hpp"

namespace tui {
namespace {

struct WalkMode {
  bool no_transitions;
  bool sheets_blind;  // no selector depends on an element's siblings or children
  bool fresh_arena;  // the whole tree into an emptied arena: a node that fails is left unstyled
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

bool shares_with(const Node* candidate, const ComputedStyle* style) {
  return candidate && candidate->computed_style && !candidate->animation &&
         std::memcmp(candidate->computed_style, style, sizeof *style) == 0;
}

void mark_layout_ancestors(Node* n) {
  for (Node* a = n->parent; a && !(a->dirty & DIRTY_DESCENDANT); a = a->parent) a->dirty |= DIRTY_DESCENDANT;
}

void classify_change(Document* d, Node* n, const ComputedStyle* old_style, const ComputedStyle* fresh) {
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

bool same_attributes(const Node* a, const Node* b, Atom dir) {
  int count_a = 0, count_b = 0;
  for (const Attribute* x = a->attributes; x; x = x->next) {
    if (x->name == dir) return false;  // "auto" looks at the content
    const Attribute* y = find_attribute(b, x->name);
    if (!y || y->value_length != x->value_length ||
        (x->value_length && std::memcmp(x->value, y->value, x->value_length) != 0)) {
      return false;
    }
    ++count_a;
  }
  for (const Attribute* y = b->attributes; y; y = y->next) ++count_b;
  return count_a == count_b;
}

// A previous sibling whose style the computation would reproduce byte for byte: the same tag,
// id, classes, attributes and state, no animations, and sheets that cannot tell the two apart.
// Sharing it without computing gives the result that computing and comparing would give.
}  // namespace

bool same_inputs(const Document* d, const Node* n, const Node* c) {
  if (!c || c->tag_atom != n->tag_atom || c->id_atom || n->id_atom || c->state != n->state ||
      c->class_count != n->class_count || c->control_kind != n->control_kind) {
    return false;
  }
  for (std::uint16_t i = 0; i < n->class_count; ++i) {
    if (c->class_atoms[i] != n->class_atoms[i]) return false;
  }
  return same_attributes(n, c, d->names.dir);
}

namespace {

// The element at the same place under the parent's previous sibling, when the two parents
// are twins themselves (rows of one table or list).
const Node* cousin_twin(const Document* d, const Node* n) {
  const Node* parent = n->parent;
  if (!is_real_element(parent) || !parent->computed_style) return nullptr;
  const Node* uncle = previous_element(parent);
  if (uncle && !(uncle->computed_style == parent->computed_style && same_inputs(d, parent, uncle))) {
    uncle = previous_element(uncle);
    if (uncle && !(uncle->computed_style == parent->computed_style && same_inputs(d, parent, uncle))) uncle = nullptr;
  }
  if (!uncle) return nullptr;
  const int index = element_index(n);
  return index < 0 ? nullptr : element_child(uncle, index);
}

// Transitions only start from an old style, so a twin with a transition list still
// predicts a style computed without one.
const Node* predictable_twin(Document* d, const Node* n, bool sheets_blind, const ComputedStyle* old_style) {
  if (!sheets_blind || n->animation || n->id_atom) return nullptr;
  const Node* first = previous_element(n);
  const Node* candidates[3] = {first, first ? previous_element(first) : nullptr, cousin_twin(d, n)};
  for (const Node* c : candidates) {
    if (!c || !c->computed_style || c->animation || !same_inputs(d, n, c)) continue;
    const ComputedStyle* s = c->computed_style;
    if ((old_style && s->other.transition_count) || s->other.animation_count) continue;
    return c;
  }
  return nullptr;
}

}  // namespace

bool sheets_blind_to_siblings(Document* d) {
  CascadeState* c = cascade_of(d);
  return c && !sheet_tells_siblings_apart(c->user_agent) &&
         !(d->author_sheet && sheet_tells_siblings_apart(*d->author_sheet));
}

namespace {

// Restyles one element; false when its style could not be computed.
bool restyle_element(Document* d, Node* n, const WalkMode& mode) {
  const ComputedStyle* parent = n->parent && n->parent->kind == NODE_ELEMENT ? n->parent->computed_style : nullptr;
  const ComputedStyle* old_style = mode.no_transitions ? nullptr : n->computed_style;
  const bool had_animation = n->animation != nullptr;
  ArenaMark mark;
  arena_mark(&mark, &d->style_arena);
  ComputedStyle* fresh = nullptr;
  const Node* twin = predictable_twin(d, n, mode.sheets_blind, old_style);
  if (twin) {
    fresh = twin->computed_style;
  } else {
    fresh = compute_style(d, n, parent);
    if (!fresh) return false;
    start_transitions(d, n, old_style, fresh);
  }
  if (!twin && !had_animation && !n->animation) {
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
  const ComputedStyle* previous = n->computed_style;
  n->computed_style = fresh;
  n->dirty = static_cast<std::uint8_t>(n->dirty & ~DIRTY_STYLE);
  // A full restyle has no old style to compare with; a compaction's old styles are still readable.
  classify_change(d, n, mode.no_transitions ? nullptr : previous, fresh);
  return update_generated_nodes(d, n, mode.no_transitions, mode.sheets_blind);
}

void restyle_tree(Document* d, bool force_all, const WalkMode& mode) {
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

// Compaction: the whole tree into the emptied spare arena while the old styles stay readable.
void restyle_into_spare_arena(Document* d, CascadeState* c) {
  const Arena old = d->style_arena;
  d->style_arena = c->spare;
  c->spare = old;
  arena_reset(&d->style_arena);
  restyle_tree(d, true, WalkMode{false, sheets_blind_to_siblings(d), true});
  arena_reset(&c->spare);
}

}  // namespace

void restyle(Document* d) {
  if (!root_element(d)) return;
  if (document_styles_init(d) != 0) return;
  CascadeState* c = cascade_of(d);
  if (!d->repaint_all && c->spare.first) {
    arena_free(&c->spare);
    arena_init(&c->spare, 0);
  }
  if (d->root->dirty & DIRTY_STYLE) {
    // Every node is visited and either restyled into the emptied arena or left unstyled, and
    // no old style is read on the way.
    d->root->dirty = static_cast<std::uint8_t>(d->root->dirty & ~DIRTY_STYLE);
    arena_reset(&d->style_arena);
    restyle_tree(d, true, WalkMode{true, sheets_blind_to_siblings(d), true});
    c->size_after_restyle = d->style_arena.total;
  } else if (d->root->dirty & DIRTY_DESCENDANT) {
    restyle_tree(d, false, WalkMode{false, sheets_blind_to_siblings(d), false});
    const std::uint64_t size = d->style_arena.total;
    if (size > 2 * c->size_after_restyle && size - c->size_after_restyle > COMPACTION_MIN_GROWTH) {
      restyle_into_spare_arena(d, c);
      c->size_after_restyle = d->style_arena.total;
      d->repaint_all = 1;
    }
  }
}

bool viewport_units_resolved(const Document* d) {
  const CascadeState* c = cascade_of(d);
  return c && c->viewport_unit_seen;
}

std::uint32_t computed_background(const Node* element) {
  return element && element->computed_style ? element->computed_style->paint.background_color : 0;
}

bool has_computed_style(const Node* element) { return element && element->computed_style; }

}  // namespace tui
