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

bool is_real_element(const Node* node) { return node && node->kind == NODE_ELEMENT && node->generated_kind == 0; }

const Node* previous_element(const Node* node) {
  for (const Node* s = node->prev_sibling; s; s = s->prev_sibling) {
    if (is_real_element(s)) return s;
  }
  return nullptr;
}

int element_index(const Node* node) {
  int i = 0;
  for (const Node* s = previous_element(node); s; s = previous_element(s)) {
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
const Node* cousin_element(const Node* element) {
  int path[4];
  const Node* level = element;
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

void mark_layout_ancestors(Node* node) {
  for (Node* a = node->parent; a && !(a->dirty & DIRTY_DESCENDANT); a = a->parent) a->dirty |= DIRTY_DESCENDANT;
}

void classify_change(Document* document, Node* node, const ComputedStyle* old_style, const ComputedStyle* fresh) {
  if (!old_style || !same_layout(*old_style, *fresh)) {
    node->dirty |= DIRTY_LAYOUT | DIRTY_PAINT;
    document->needs_restyle_or_relayout = true;
  } else if (!same_paint(*old_style, *fresh) || !same_transforms(*old_style, *fresh)) {
    node->dirty |= DIRTY_PAINT;
  }
  if (node->dirty & DIRTY_LAYOUT) mark_layout_ancestors(node);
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

bool same_inputs(const Document* document, const Node* node, const Node* other) {
  if (!other || other->tag_atom != node->tag_atom || other->id_atom || node->id_atom || other->state != node->state ||
      other->class_count != node->class_count || other->control_kind != node->control_kind) {
    return false;
  }
  for (std::uint16_t i = 0; i < node->class_count; ++i) {
    if (other->class_atoms[i] != node->class_atoms[i]) return false;
  }
  return same_attributes(node, other, document->names.dir);
}

namespace {

// The element at the same place under the parent's previous sibling, when the two parents
// are twins themselves (rows of one table or list).
const Node* cousin_twin(const Document* document, const Node* node) {
  const Node* parent = node->parent;
  if (!is_real_element(parent) || !parent->computed_style) return nullptr;
  const Node* uncle = previous_element(parent);
  if (uncle && !(uncle->computed_style == parent->computed_style && same_inputs(document, parent, uncle))) {
    uncle = previous_element(uncle);
    if (uncle && !(uncle->computed_style == parent->computed_style && same_inputs(document, parent, uncle)))
      uncle = nullptr;
  }
  if (!uncle) return nullptr;
  const int index = element_index(node);
  return index < 0 ? nullptr : element_child(uncle, index);
}

// Transitions only start from an old style, so a twin with a transition list still
// predicts a style computed without one.
const Node* predictable_twin(Document* document, const Node* node, bool sheets_blind, const ComputedStyle* old_style) {
  if (!sheets_blind || node->animation || node->id_atom) return nullptr;
  const Node* first = previous_element(node);
  const Node* candidates[3] = {first, first ? previous_element(first) : nullptr, cousin_twin(document, node)};
  for (const Node* c : candidates) {
    if (!c || !c->computed_style || c->animation || !same_inputs(document, node, c)) continue;
    const ComputedStyle* s = c->computed_style;
    if ((old_style && s->other.transition_count) || s->other.animation_count) continue;
    return c;
  }
  return nullptr;
}

}  // namespace

bool sheets_blind_to_siblings(Document* document) {
  CascadeState* c = cascade_of(document);
  return c && !sheet_tells_siblings_apart(c->user_agent) &&
         !(document->author_sheet && sheet_tells_siblings_apart(*document->author_sheet));
}

namespace {

// Restyles one element; false when its style could not be computed.
bool restyle_element(Document* document, Node* node, const WalkMode& mode) {
  const ComputedStyle* parent =
      node->parent && node->parent->kind == NODE_ELEMENT ? node->parent->computed_style : nullptr;
  const ComputedStyle* old_style = mode.no_transitions ? nullptr : node->computed_style;
  const bool had_animation = node->animation != nullptr;
  ArenaMark mark;
  arena_mark(&mark, &document->style_arena);
  ComputedStyle* fresh = nullptr;
  const Node* twin = predictable_twin(document, node, mode.sheets_blind, old_style);
  if (twin) {
    fresh = twin->computed_style;
  } else {
    fresh = compute_style(document, node, parent);
    if (!fresh) return false;
    start_transitions(document, node, old_style, fresh);
  }
  if (!twin && !had_animation && !node->animation) {
    const Node* first = previous_element(node);
    const Node* second = first ? previous_element(first) : nullptr;
    const Node* candidates[3] = {first, second, cousin_element(node)};
    for (const Node* c : candidates) {
      if (shares_with(c, fresh)) {
        arena_rewind(&document->style_arena, &mark);
        fresh = c->computed_style;
        break;
      }
    }
  }
  const ComputedStyle* previous = node->computed_style;
  node->computed_style = fresh;
  node->dirty = static_cast<std::uint8_t>(node->dirty & ~DIRTY_STYLE);
  // A full restyle has no old style to compare with; a compaction's old styles are still readable.
  classify_change(document, node, mode.no_transitions ? nullptr : previous, fresh);
  return update_generated_nodes(document, node, mode.no_transitions, mode.sheets_blind);
}

void restyle_tree(Document* document, bool force_all, const WalkMode& mode) {
  Node* top = document->root;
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
        if (restyle_element(document, n, mode)) {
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
void restyle_into_spare_arena(Document* document, CascadeState* state) {
  const Arena old = document->style_arena;
  document->style_arena = state->spare;
  state->spare = old;
  arena_reset(&document->style_arena);
  restyle_tree(document, true, WalkMode{false, sheets_blind_to_siblings(document), true});
  arena_reset(&state->spare);
}

}  // namespace

void restyle(Document* document) {
  if (!root_element(document)) return;
  if (document_styles_init(document) != 0) return;
  CascadeState* c = cascade_of(document);
  if (!document->repaint_all && c->spare.first) {
    arena_free(&c->spare);
    arena_init(&c->spare, 0);
  }
  if (document->root->dirty & DIRTY_STYLE) {
    // Every node is visited and either restyled into the emptied arena or left unstyled, and
    // no old style is read on the way.
    document->root->dirty = static_cast<std::uint8_t>(document->root->dirty & ~DIRTY_STYLE);
    arena_reset(&document->style_arena);
    restyle_tree(document, true, WalkMode{true, sheets_blind_to_siblings(document), true});
    c->size_after_restyle = document->style_arena.total;
  } else if (document->root->dirty & DIRTY_DESCENDANT) {
    restyle_tree(document, false, WalkMode{false, sheets_blind_to_siblings(document), false});
    const std::uint64_t size = document->style_arena.total;
    if (size > 2 * c->size_after_restyle && size - c->size_after_restyle > COMPACTION_MIN_GROWTH) {
      restyle_into_spare_arena(document, c);
      c->size_after_restyle = document->style_arena.total;
      document->repaint_all = true;
    }
  }
}

bool viewport_units_resolved(const Document* document) {
  const CascadeState* c = cascade_of(document);
  return c && c->viewport_unit_seen;
}

std::uint32_t computed_background(const Node* element) {
  return element && element->computed_style ? element->computed_style->paint.background_color : 0;
}

bool has_computed_style(const Node* element) { return element && element->computed_style; }

}  // namespace tui
