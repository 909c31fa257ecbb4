#include "dom/document.hpp"

#include <cstdlib>
#include <cstring>

#include "status/error.hpp"
#include "memory/memory.hpp"
#include "dom/dom.hpp"
#include "dom/owned_parts.hpp"

namespace tui {
namespace {

bool intern_names(Document* d) {
  AtomTable* t = &d->atoms;
  InternedNames& n = d->names;
  n.id = atom(t, "id", 2);
  n.class_ = atom(t, "class", 5);
  n.style = atom(t, "style", 5);
  n.disabled = atom(t, "disabled", 8);
  n.value = atom(t, "value", 5);
  n.tabindex = atom(t, "tabindex", 8);
  n.href = atom(t, "href", 4);
  n.type = atom(t, "type", 4);
  n.checked = atom(t, "checked", 7);
  n.selected = atom(t, "selected", 8);
  n.dir = atom(t, "dir", 3);
  return n.id && n.class_ && n.style && n.disabled && n.value && n.tabindex && n.href && n.type && n.checked &&
         n.selected && n.dir;
}

// Heap memory a node owns; the record itself stays in the arena.
void release_owned(Node* node) {
  Document* d = node->document;
  for (Attribute* a = node->attributes; a;) {
    Attribute* next = a->next;
    mem_free(a->value);
    if (d) {
      std::memset(a, 0, sizeof *a);
      a->next = d->free_attributes;
      d->free_attributes = a;
    }
    a = next;
  }
  node->attributes = nullptr;
  for (Listener* l = node->listeners; l;) {
    Listener* next = l->next;
    if (d) {
      std::memset(l, 0, sizeof *l);
      l->next = d->free_listeners;
      d->free_listeners = l;
    }
    l = next;
  }
  node->listeners = nullptr;
  release_owned_parts(node);
  mem_free(node->class_atoms);
  node->class_atoms = nullptr;
  mem_free(node->text);
  node->text = nullptr;
}

void forget_references(Document* d, const Node* node) {
  tui_node** refs[] = {&d->html,          &d->head,         &d->body,    &d->hovered,
                       &d->focused,       &d->pressed,      &d->popup,   &d->popup_select,
                       &d->tooltip,       &d->tooltip_owner, &d->scrollbar_drag, &d->resize_drag,
                       &d->scrollbar_hover};
  for (tui_node** r : refs) {
    if (*r == node) *r = nullptr;
  }
  if (d->selection_anchor == node || d->selection_focus == node) {
    d->selection_anchor = nullptr;
    d->selection_focus = nullptr;
    d->selection_anchor_offset = 0;
    d->selection_focus_offset = 0;
    d->selecting = 0;
  }
  if (d->context_menu.element == node) d->context_menu = ContextMenuRequest{};
  for (std::uint32_t i = 0; i < d->animated_count; ++i) {
    if (d->animated[i] == node) {
      d->animated[i] = d->animated[--d->animated_count];
      break;
    }
  }
}

void free_one(Node* node) {
  Document* d = node->document;
  if (node->all_prev) {
    node->all_prev->all_next = node->all_next;
  } else {
    d->all_nodes = node->all_next;
  }
  if (node->all_next) node->all_next->all_prev = node->all_prev;
  release_owned(node);
  forget_references(d, node);
  std::memset(node, 0, sizeof *node);
  node->next_sibling = d->free_nodes;
  d->free_nodes = node;
  --d->live_nodes;
}

// Post-order walk that needs no stack: free the deepest first child, then climb.
template <class Fn>
void for_each_post_order_detaching(Node* top, Fn visit) {
  Node* n = top;
  while (true) {
    while (n->first_child) n = n->first_child;
    if (n == top) {
      visit(n);
      return;
    }
    Node* parent = n->parent;
    parent->first_child = n->next_sibling;
    if (n->next_sibling) {
      n->next_sibling->prev_sibling = nullptr;
    } else {
      parent->last_child = nullptr;
    }
    visit(n);
    n = parent;
  }
}

}  // namespace

Document* document_create() {
  auto* d = static_cast<Document*>(mem_calloc(1, sizeof(Document)));
  if (!d) return nullptr;
  arena_init(&d->node_arena, NODE_ARENA_BLOCK_SIZE);
  arena_init(&d->style_arena, 0);
  if (!atom_table_init(&d->atoms) || !intern_names(d)) {
    document_destroy(d);
    return nullptr;
  }
  d->root = arena_new_zeroed<Node>(&d->node_arena);
  if (!d->root) {
    document_destroy(d);
    return nullptr;
  }
  d->root->document = d;
  d->root->kind = NODE_ROOT;
  d->root->tag_id = -1;
  d->measurer = fallback_text_measurer();
  d->caret_visible = 1;
  return d;
}

void document_destroy(Document* d) {
  if (!d) return;
  for (Node* n = d->all_nodes; n; n = n->all_next) release_owned(n);
  if (d->root) release_owned(d->root);
  if (d->author_sheet && d->sheet_hooks.sheet_free) d->sheet_hooks.sheet_free(d->author_sheet);
  const OwnedPartReleasers& releasers = owned_part_releasers();
  if (releasers.document_styles) releasers.document_styles(d);
  mem_free(d->scratch);
  mem_free(d->animated);
  mem_free(d->internal_clipboard);
  if (releasers.document_images) releasers.document_images(d);
  atom_table_free(&d->atoms);
  arena_free(&d->node_arena);
  arena_free(&d->style_arena);
  mem_free(d);
}

void document_clear(Document* d) {
  while (d->root->first_child) remove_node(d->root->first_child);
  d->html = nullptr;
  d->head = nullptr;
  d->body = nullptr;
  d->root->dirty |= DIRTY_STYLE | DIRTY_LAYOUT | DIRTY_PAINT;
  d->needs_restyle_or_relayout = 1;
  if (d->change) d->change(d, d->change_data);
}

Node* node_alloc(Document* d) {
  Node* n = d->free_nodes;
  if (n) {
    d->free_nodes = n->next_sibling;
    std::memset(n, 0, sizeof *n);
  } else {
    n = arena_new_zeroed<Node>(&d->node_arena);
    if (!n) {
      set_error("out of memory");
      return nullptr;
    }
  }
  n->document = d;
  n->tag_id = -1;
  n->all_next = d->all_nodes;
  if (d->all_nodes) d->all_nodes->all_prev = n;
  d->all_nodes = n;
  ++d->live_nodes;
  return n;
}

void node_free(Node* node) {
  if (!node) return;
  for_each_post_order_detaching(node, free_one);
}

char* scratch(Document* d, std::size_t size) {
  if (size <= d->scratch_capacity && d->scratch) return d->scratch;
  std::size_t capacity = d->scratch_capacity ? d->scratch_capacity : SCRATCH_INITIAL_CAPACITY;
  while (capacity < size) {
    if (capacity > SIZE_MAX / 2) {
      set_error("out of memory");
      return nullptr;
    }
    capacity *= 2;
  }
  char* grown = static_cast<char*>(mem_realloc(d->scratch, capacity));
  if (!grown) {
    set_error("out of memory");
    return nullptr;
  }
  d->scratch = grown;
  d->scratch_capacity = capacity;
  return grown;
}

}  // namespace tui
