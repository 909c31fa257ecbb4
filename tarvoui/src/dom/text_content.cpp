// Element and text node creation, text content and control values.
#include <cstdlib>
#include <cstring>

#include "status/error.hpp"
#include "memory/memory.hpp"
#include "dom/tags.hpp"
#include "dom/dom.hpp"
#include "text/utf8.hpp"

namespace tui {
namespace {

constexpr std::uint32_t TEXT_INITIAL_CAPACITY = 16;

std::int32_t out_of_memory() {
  set_error("out of memory");
  return TUI_OUT_OF_MEMORY;
}

// Total text of the non-generated text nodes under top, in document order, into out (when
// given). Returns the byte count, or SIZE_MAX when it would not fit a size.
std::size_t collect_text(const Node* top, char* out) {
  std::size_t total = 0;
  const Node* n = top->first_child;
  while (n) {
    if (n->generated_kind == 0) {
      if (n->kind == NODE_TEXT && n->text_length) {
        if (out) std::memcpy(out + total, n->text, n->text_length);
        if (total > SIZE_MAX - 1 - n->text_length) return SIZE_MAX;
        total += n->text_length;
      }
      if (n->first_child) {
        n = n->first_child;
        continue;
      }
    }
    while (n != top && !n->next_sibling) n = n->parent;
    n = (n == top) ? nullptr : n->next_sibling;
  }
  return total;
}

const char* text_content(Node* node, std::size_t* out_length) {
  if (node->kind == NODE_TEXT) {
    *out_length = node->text_length;
    return node->text ? node->text : "";
  }
  const std::size_t total = collect_text(node, nullptr);
  if (total == SIZE_MAX) {
    set_error("out of memory");
    return nullptr;
  }
  char* buffer = scratch(node->document, total + 1);
  if (!buffer) return nullptr;
  collect_text(node, buffer);
  buffer[total] = '\0';
  *out_length = total;
  return buffer;
}

Node* only_ordinary_child(Node* element) {
  Node* found = nullptr;
  for (Node* c = element->first_child; c; c = c->next_sibling) {
    if (c->generated_kind) continue;
    if (found) return nullptr;
    found = c;
  }
  return found;
}

// An option's value: its "value" attribute, else its text.
const char* option_value(Node* option, std::size_t* length) {
  if (const Attribute* a = find_attribute(option, option->document->names.value)) {
    *length = a->value_length;
    return a->value;
  }
  return text_content(option, length);
}

}  // namespace

bool is_option(const Node* node) { return node && node->kind == NODE_ELEMENT && node->tag_id == TAG_OPTION; }

Node* selected_option(const Node* select) {
  Node* first = nullptr;
  for (Node* c = select->first_child; c; c = c->next_sibling) {
    if (!is_option(c)) continue;
    if (c->state & STATE_CHECKED) return c;
    if (!first) first = c;
  }
  return first;
}

Node* create_element_node(Document* document, const char* name, std::size_t length) {
  Node* n = node_alloc(document);
  if (!n) return nullptr;
  n->kind = NODE_ELEMENT;
  n->tag_atom = atom_lower(&document->atoms, name, length);
  if (!n->tag_atom) {
    node_free(n);
    set_error("out of memory");
    return nullptr;
  }
  n->tag_id = tag_lookup(atom_text(&document->atoms, n->tag_atom), atom_length(&document->atoms, n->tag_atom));
  switch (n->tag_id) {
    case TAG_INPUT:
    case TAG_TEXTAREA: n->control_kind = CONTROL_TEXT; break;
    case TAG_SELECT: n->control_kind = CONTROL_SELECT; break;
    case TAG_BUTTON: n->control_kind = CONTROL_BUTTON; break;
    default: break;
  }
  return n;
}

bool node_set_text(Node* node, const char* text, std::size_t length) {
  if (length >= UINT32_MAX) return false;
  const std::uint64_t needed = static_cast<std::uint64_t>(length) + 1;
  if (!node->text || node->text_capacity < needed) {
    std::uint64_t capacity = node->text_capacity ? node->text_capacity : TEXT_INITIAL_CAPACITY;
    while (capacity < needed) capacity *= 2;
    if (capacity > UINT32_MAX) capacity = needed;
    // A fresh buffer, so that text aliasing the old one survives the copy.
    char* fresh = static_cast<char*>(mem_alloc(static_cast<std::size_t>(capacity)));
    if (!fresh) return false;
    if (length) std::memcpy(fresh, text, length);
    fresh[length] = '\0';
    mem_free(node->text);
    node->text = fresh;
    node->text_capacity = static_cast<std::uint32_t>(capacity);
  } else {
    if (length) std::memmove(node->text, text, length);
    node->text[length] = '\0';
  }
  node->text_length = static_cast<std::uint32_t>(length);
  return true;
}

Node* create_text_node(Document* document, const char* text, std::size_t length) {
  Node* n = node_alloc(document);
  if (!n) return nullptr;
  n->kind = NODE_TEXT;
  if (!node_set_text(n, text, length)) {
    node_free(n);
    set_error("out of memory");
    return nullptr;
  }
  return n;
}

int32_t set_text_content(tui_node* node, const char* text, size_t length) {
  if (!node || node->kind == NODE_ROOT || (!text && length)) {
    set_error("set_text_content: bad argument");
    return TUI_BAD_ARGUMENT;
  }
  if (!text) text = "";
  if (node->kind == NODE_TEXT) {
    if (!node_set_text(node, text, length)) return out_of_memory();
    node_invalidate(node, DIRTY_LAYOUT | DIRTY_PAINT);
    dir_refresh(node);
    return TUI_OK;
  }
  Node* only = only_ordinary_child(node);
  if (only && only->kind == NODE_TEXT && length) {
    if (!node_set_text(only, text, length)) return out_of_memory();
    node_invalidate(only, DIRTY_LAYOUT | DIRTY_PAINT);
    dir_refresh(node);
    return TUI_OK;
  }
  Node* fresh = nullptr;
  if (length) {
    fresh = create_text_node(node->document, text, length);
    if (!fresh) return TUI_OUT_OF_MEMORY;
  }
  while (node->first_child) remove_node(node->first_child);
  if (fresh) insert_node(node, fresh, nullptr);
  node_invalidate(node, DIRTY_LAYOUT | DIRTY_PAINT);
  dir_refresh(node);
  return TUI_OK;
}

const char* get_text_content(tui_node* node, size_t* out_length) {
  if (out_length) *out_length = 0;
  if (!node) return nullptr;
  std::size_t length = 0;
  const char* text = text_content(node, &length);
  if (text && out_length) *out_length = length;
  return text;
}

int32_t set_value(tui_node* node, const char* value, size_t length) {
  if (!is_element(node) || (!value && length)) return TUI_BAD_ARGUMENT;
  if (!value) value = "";
  if (node->control_kind == CONTROL_SELECT) {
    for (Node* c = node->first_child; c; c = c->next_sibling) {
      if (!is_option(c)) continue;
      std::size_t n = 0;
      const char* v = option_value(c, &n);
      if (!v || n != length || (length && std::memcmp(v, value, length) != 0)) continue;
      for (Node* o = node->first_child; o; o = o->next_sibling) {
        if (!is_option(o)) continue;
        const std::uint16_t before = o->state;
        if (o == c) {
          o->state |= STATE_CHECKED;
        } else {
          o->state &= static_cast<std::uint16_t>(~STATE_CHECKED);
        }
        if (o->state != before) node_invalidate(o, DIRTY_STYLE);
      }
      node_invalidate(node, DIRTY_STYLE | DIRTY_LAYOUT | DIRTY_PAINT);
      return TUI_OK;
    }
    return TUI_BAD_ARGUMENT;
  }
  if (length >= UINT32_MAX) return out_of_memory();
  char* copy = static_cast<char*>(mem_alloc(length + 1));
  if (!copy) return out_of_memory();
  if (length) std::memcpy(copy, value, length);
  const std::size_t normalized = normalize_newlines(copy, length);
  const bool stored = node_set_text(node, copy, normalized);
  mem_free(copy);
  if (!stored) return out_of_memory();
  node->value_edited = true;
  node_invalidate(node, DIRTY_LAYOUT | DIRTY_PAINT);
  dir_refresh(node);
  return TUI_OK;
}

const char* get_value(tui_node* node, size_t* out_length) {
  if (out_length) *out_length = 0;
  if (!is_element(node)) return nullptr;
  std::size_t length = 0;
  const char* text = "";
  if (node->value_edited) {
    length = node->text_length;
    text = node->text ? node->text : "";
  } else if (node->tag_id == TAG_TEXTAREA) {
    text = text_content(node, &length);
  } else if (node->control_kind == CONTROL_SELECT) {
    if (Node* option = selected_option(node)) text = option_value(option, &length);
  } else if (const Attribute* a = find_attribute(node, node->document->names.value)) {
    length = a->value_length;
    text = a->value;
  }
  if (text && out_length) *out_length = length;
  return text;
}

}  // namespace tui
