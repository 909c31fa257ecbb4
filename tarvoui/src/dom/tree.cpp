// Tree links, invalidation, insertion and removal.
#include <cstring>

#include "status/error.hpp"
#include "atoms/hash.hpp"
#include "dom/tags.hpp"
#include "dom/dom.hpp"
#include "dom/owned_parts.hpp"

namespace tui {
namespace {

bool sheet_uses_structural(const Document* document) { return document->sheet_hooks.structural != 0; }

void mark_ancestors_dirty(Node* node) {
  for (Node* a = node->parent; a && !(a->dirty & DIRTY_DESCENDANT); a = a->parent) a->dirty |= DIRTY_DESCENDANT;
}

// :has() subjects above a change may match differently now.
void has_invalidation(Node* from) {
  Document* d = from->document;
  const AuthorSheetHooks& h = d->sheet_hooks;
  if (!h.has || !d->html) return;
  if (h.has_needs_full_restyle || !h.has_compound_matches) {
    d->html->dirty |= DIRTY_STYLE;
    mark_ancestors_dirty(d->html);
    return;
  }
  for (Node* e = from; e && e->kind == NODE_ELEMENT; e = e->parent) {
    if (h.has_compound_matches(d, e)) {
      e->dirty |= DIRTY_STYLE;
      mark_ancestors_dirty(e);
    }
  }
}

// Pre-order walk of a subtree without recursion.
template <class Fn>
void for_each_in_subtree(Node* top, Fn visit) {
  Node* n = top;
  while (n) {
    visit(n);
    if (n->first_child) {
      n = n->first_child;
      continue;
    }
    while (n != top && !n->next_sibling) n = n->parent;
    n = (n == top) ? nullptr : n->next_sibling;
  }
}

void clear_computed_styles(Node* top) {
  for_each_in_subtree(top, [](Node* node) { node->computed_style = nullptr; });
}

void deferred_unlink(Document* document, Node* node) {
  if (node->pending_prev) {
    node->pending_prev->pending_next = node->pending_next;
  } else if (document->deferred_free == node) {
    document->deferred_free = node->pending_next;
  }
  if (node->pending_next) node->pending_next->pending_prev = node->pending_prev;
  node->pending_next = nullptr;
  node->pending_prev = nullptr;
  node->pending_free = false;
}

void deferred_push(Document* document, Node* node) {
  node->pending_free = true;
  node->pending_prev = nullptr;
  node->pending_next = document->deferred_free;
  if (document->deferred_free) document->deferred_free->pending_prev = node;
  document->deferred_free = node;
}

Node* topmost(Node* node) {
  while (node->parent) node = node->parent;
  return node;
}

bool is_li(const Node* node) { return node->tag_id == TAG_LI; }

}  // namespace

bool is_element(const Node* node) { return node && node->kind == NODE_ELEMENT; }

bool is_ancestor_or_self(const Node* ancestor, const Node* node) {
  for (const Node* n = node; n; n = n->parent) {
    if (n == ancestor) return true;
  }
  return false;
}

void node_invalidate(Node* node, std::uint8_t bits) {
  if (!node) return;
  Document* d = node->document;
  node->dirty |= bits;
  if (bits & (DIRTY_STYLE | DIRTY_LAYOUT)) d->needs_restyle_or_relayout = true;
  if (bits & DIRTY_STYLE) has_invalidation(node);
  mark_ancestors_dirty(node);
  if (d->change) d->change(d, d->change_data);
}

void dir_refresh(Node* from) {
  if (!from || !from->document->dir_seen) return;
  const Atom dir = from->document->names.dir;
  for (Node* e = from; e; e = e->parent) {
    if (e->kind != NODE_ELEMENT) continue;
    const Attribute* a = find_attribute(e, dir);
    if (!a) continue;
    if (keyword_eq(a->value, a->value_length, "auto")) node_invalidate(e, DIRTY_STYLE);
    return;
  }
}

void node_unlink(Node* node) {
  Node* parent = node->parent;
  if (!parent) return;
  if (node->prev_sibling) {
    node->prev_sibling->next_sibling = node->next_sibling;
  } else {
    parent->first_child = node->next_sibling;
  }
  if (node->next_sibling) {
    node->next_sibling->prev_sibling = node->prev_sibling;
  } else {
    parent->last_child = node->prev_sibling;
  }
  node->parent = nullptr;
  node->next_sibling = nullptr;
  node->prev_sibling = nullptr;
}

std::int32_t insert_node(Node* parent, Node* child, Node* before) {
  if (!parent || !child || parent->document != child->document) {
    set_error("insert: bad argument");
    return TUI_BAD_ARGUMENT;
  }
  // A childless node is nobody's ancestor, which keeps deep chains built top-down linear.
  if (parent->kind == NODE_TEXT || child->kind == NODE_ROOT || child == parent ||
      (child->first_child && is_ancestor_or_self(child, parent))) {
    set_error("insert: would create a cycle or child of text");
    return TUI_BAD_ARGUMENT;
  }
  if (before && before->parent != parent) {
    set_error("insert: reference node is not a child");
    return TUI_BAD_ARGUMENT;
  }
  Document* d = parent->document;
  if (before == child) before = child->next_sibling;  // already in place

  const bool was_parentless = child->parent == nullptr;
  if (child->pending_free) {
    deferred_unlink(d, child);  // back in a tree: no longer waiting to be freed
  } else if (Node* old_parent = child->parent) {
    node_unlink(child);
    node_invalidate(old_parent, DIRTY_LAYOUT | DIRTY_PAINT);
  }

  child->parent = parent;
  child->next_sibling = before;
  child->prev_sibling = before ? before->prev_sibling : parent->last_child;
  if (child->prev_sibling) {
    child->prev_sibling->next_sibling = child;
  } else {
    parent->first_child = child;
  }
  if (before) {
    before->prev_sibling = child;
  } else {
    parent->last_child = child;
  }

  node_invalidate(child, DIRTY_STYLE | DIRTY_LAYOUT | DIRTY_PAINT);
  if (sheet_uses_structural(d) || is_li(child)) node_invalidate(parent, DIRTY_STYLE);
  dir_refresh(parent);
  // Detached subtrees (fresh or removed during dispatch) carry no computed styles already.
  if (!was_parentless && topmost(parent) != d->root) clear_computed_styles(child);
  return TUI_OK;
}

void remove_node(Node* node) {
  if (!node || node->kind == NODE_ROOT || node->pending_free) return;
  Document* d = node->document;
  Node* parent = node->parent;
  node_unlink(node);
  if (parent) {
    const bool structural = sheet_uses_structural(d) || is_li(node);
    node_invalidate(parent, structural ? (DIRTY_STYLE | DIRTY_LAYOUT | DIRTY_PAINT) : (DIRTY_LAYOUT | DIRTY_PAINT));
    if (d->sheet_hooks.has) has_invalidation(parent);
    dir_refresh(parent);
  }
  if (d->dispatch_depth == 0) {
    node_free(node);
    return;
  }
  for_each_in_subtree(node, [](Node* descendant) {
    release_animation(descendant);
    descendant->computed_style = nullptr;
  });
  deferred_push(d, node);
}

void free_deferred(Document* document) {
  while (Node* n = document->deferred_free) {
    deferred_unlink(document, n);
    node_free(n);
  }
}

namespace {

Node* skip_generated(Node* node) {
  while (node && node->generated_kind) node = node->next_sibling;
  return node;
}

Node* skip_generated_backwards(Node* node) {
  while (node && node->generated_kind) node = node->prev_sibling;
  return node;
}

}  // namespace

tui_node* create_element(tui_document* document, const char* name, size_t length) {
  if (!document || !name || length == 0) {
    set_error("create_element: bad argument");
    return nullptr;
  }
  return create_element_node(document, name, length);
}

int32_t insert(tui_node* parent, tui_node* child, tui_node* before) { return insert_node(parent, child, before); }

int32_t append_child(tui_node* parent, tui_node* child) { return insert_node(parent, child, nullptr); }

void remove(tui_node* node) { remove_node(node); }

tui_node* first_child(tui_node* node) { return node ? skip_generated(node->first_child) : nullptr; }

tui_node* last_child(tui_node* node) { return node ? skip_generated_backwards(node->last_child) : nullptr; }

tui_node* next_sibling(tui_node* node) { return node ? skip_generated(node->next_sibling) : nullptr; }

tui_node* parent(tui_node* node) {
  if (!node || !node->parent || node->parent->kind == NODE_ROOT) return nullptr;
  return node->parent;
}

int is_text(tui_node* node) { return node && node->kind == NODE_TEXT ? 1 : 0; }

tui_node* document_root(tui_document* document) { return document ? document->html : nullptr; }

tui_node* get_element_by_id(tui_document* document, const char* id, size_t length) {
  if (!document || !id || length == 0) return nullptr;
  const Atom wanted = atom_find(&document->atoms, id, length);
  if (!wanted) return nullptr;
  Node* top = document->root;
  Node* n = top;
  while (n) {
    if (n->kind == NODE_ELEMENT && n->id_atom == wanted) return n;
    if (n->first_child) {
      n = n->first_child;
      continue;
    }
    while (n != top && !n->next_sibling) n = n->parent;
    n = (n == top) ? nullptr : n->next_sibling;
  }
  return nullptr;
}

}  // namespace tui
