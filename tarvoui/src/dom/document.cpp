#include "dom/document.hpp"

#include <cstdlib>
#include <cstring>

#include "status/error.hpp"
#include "memory/memory.hpp"
#include "dom/dom.hpp"
#include "dom/owned_parts.hpp"

namespace tui {
namespace {

bool intern_names(Document* document) {
  AtomTable* t = &document->atoms;
  InternedNames& n = document->names;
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

void forget_references(Document* document, const Node* node) {
  tui_node** refs[] = {&document->html,           &document->head,           &document->body,
                       &document->hovered,        &document->focused,        &document->pressed,
                       &document->popup,          &document->popup_select,   &document->tooltip,
                       &document->tooltip_owner,  &document->scrollbar_drag, &document->resize_drag,
                       &document->scrollbar_hover};
  for (tui_node** r : refs) {
    if (*r == node) *r = nullptr;
  }
  if (document->selection_anchor == node || document->selection_focus == node) {
    document->selection_anchor = nullptr;
    document->selection_focus = nullptr;
    document->selection_anchor_offset = 0;
    document->selection_focus_offset = 0;
    document->selecting = false;
  }
  if (document->context_menu.element == node) document->context_menu = ContextMenuRequest{};
  for (std::uint32_t i = 0; i < document->animated_count; ++i) {
    if (document->animated[i] == node) {
      document->animated[i] = document->animated[--document->animated_count];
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
  d->caret_visible = true;
  return d;
}

void document_destroy(Document* document) {
  if (!document) return;
  for (Node* n = document->all_nodes; n; n = n->all_next) release_owned(n);
  if (document->root) release_owned(document->root);
  if (document->author_sheet && document->sheet_hooks.sheet_free)
    document->sheet_hooks.sheet_free(document->author_sheet);
  const OwnedPartReleasers& releasers = owned_part_releasers();
  if (releasers.document_styles) releasers.document_styles(document);
  mem_free(document->scratch);
  mem_free(document->animated);
  mem_free(document->internal_clipboard);
  mem_free(document->selected_text);
  if (releasers.document_images) releasers.document_images(document);
  atom_table_free(&document->atoms);
  arena_free(&document->node_arena);
  arena_free(&document->style_arena);
  mem_free(document);
}

void document_clear(Document* document) {
  while (document->root->first_child) remove_node(document->root->first_child);
  document->html = nullptr;
  document->head = nullptr;
  document->body = nullptr;
  document->root->dirty |= DIRTY_STYLE | DIRTY_LAYOUT | DIRTY_PAINT;
  document->needs_restyle_or_relayout = true;
  if (document->change) document->change(document, document->change_data);
}

Node* node_alloc(Document* document) {
  Node* n = document->free_nodes;
  if (n) {
    document->free_nodes = n->next_sibling;
    std::memset(n, 0, sizeof *n);
  } else {
    n = arena_new_zeroed<Node>(&document->node_arena);
    if (!n) {
      set_error("out of memory");
      return nullptr;
    }
  }
  n->document = document;
  n->tag_id = -1;
  n->all_next = document->all_nodes;
  if (document->all_nodes) document->all_nodes->all_prev = n;
  document->all_nodes = n;
  ++document->live_nodes;
  return n;
}

void node_free(Node* node) {
  if (!node) return;
  for_each_post_order_detaching(node, free_one);
}

char* scratch(Document* document, std::size_t size) {
  if (size <= document->scratch_capacity && document->scratch) return document->scratch;
  std::size_t capacity = document->scratch_capacity ? document->scratch_capacity : SCRATCH_INITIAL_CAPACITY;
  while (capacity < size) {
    if (capacity > SIZE_MAX / 2) {
      set_error("out of memory");
      return nullptr;
    }
    capacity *= 2;
  }
  char* grown = static_cast<char*>(mem_realloc(document->scratch, capacity));
  if (!grown) {
    set_error("out of memory");
    return nullptr;
  }
  document->scratch = grown;
  document->scratch_capacity = capacity;
  return grown;
}

}  // namespace tui
