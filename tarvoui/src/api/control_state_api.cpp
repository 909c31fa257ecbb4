// C entry points of the checked and selected state of form controls.
#include <cstring>

#include "dom/tags.hpp"
#include "dom/dom.hpp"

namespace tui {
namespace {

bool is_option(const Node* n) { return n->kind == NODE_ELEMENT && n->tag_id == TAG_OPTION; }
bool is_checkable(const Node* n) { return n->control_kind == CONTROL_CHECKBOX || n->control_kind == CONTROL_RADIO; }

void set_checked_state(Node* n, bool on) {
  const std::uint16_t before = n->state;
  n->state = on ? (n->state | STATE_CHECKED) : (n->state & static_cast<std::uint16_t>(~STATE_CHECKED));
  if (n->state != before) node_invalidate(n, DIRTY_STYLE | DIRTY_PAINT);
}

bool same_text(const Attribute* a, const Attribute* b) {
  return a && b && a->value_length == b->value_length && std::memcmp(a->value, b->value, a->value_length) == 0;
}

// The other radio buttons of the same name lose their mark; a document-order walk without a
// stack, so any depth works.
void uncheck_radio_group(Node* radio) {
  const Atom name = atom_find(&radio->document->atoms, "name", 4);
  const Attribute* group = name ? find_attribute(radio, name) : nullptr;
  if (!group) return;
  Node* top = radio;
  while (top->parent) top = top->parent;
  for (Node* n = top; n;) {
    if (n != radio && n->kind == NODE_ELEMENT && n->control_kind == CONTROL_RADIO &&
        same_text(find_attribute(n, name), group))
      set_checked_state(n, false);
    if (n->first_child) {
      n = n->first_child;
      continue;
    }
    while (n && !n->next_sibling) n = n == top ? nullptr : n->parent;
    if (n) n = n == top ? nullptr : n->next_sibling;
  }
}

}  // namespace
}  // namespace tui

using namespace tui;

extern "C" {

int tui_is_checked(tui_node* node) {
  return is_element(node) && (is_checkable(node) || is_option(node)) && (node->state & STATE_CHECKED) ? 1 : 0;
}

void tui_set_checked(tui_node* node, int on) {
  if (!is_element(node) || !(is_checkable(node) || is_option(node))) return;
  if (on && node->control_kind == CONTROL_RADIO) uncheck_radio_group(node);
  set_checked_state(node, on != 0);
}

int32_t tui_selected_index(tui_node* select) {
  if (!is_element(select) || select->control_kind != CONTROL_SELECT) return -1;
  int32_t index = 0, first = -1;
  for (Node* c = select->first_child; c; c = c->next_sibling) {
    if (!is_option(c)) continue;
    if (c->state & STATE_CHECKED) return index;
    if (first < 0) first = index;
    ++index;
  }
  return first;  // with no mark, the first option is the selected one, as the value says
}

int32_t tui_set_selected_index(tui_node* select, int32_t index) {
  if (!is_element(select) || select->control_kind != CONTROL_SELECT || index < 0) return TUI_BAD_ARGUMENT;
  Node* chosen = nullptr;
  int32_t i = 0;
  for (Node* c = select->first_child; c && !chosen; c = c->next_sibling)
    if (is_option(c) && i++ == index) chosen = c;
  if (!chosen) return TUI_BAD_ARGUMENT;
  for (Node* c = select->first_child; c; c = c->next_sibling)
    if (is_option(c)) set_checked_state(c, c == chosen);
  node_invalidate(select, DIRTY_STYLE | DIRTY_LAYOUT | DIRTY_PAINT);
  return TUI_OK;
}

}  // extern "C"
