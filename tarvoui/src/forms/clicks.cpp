// Clicks and keys with a built-in meaning for controls: toggling, labels, the pop-up.
#include "dom/dom.hpp"
#include "dom/tags.hpp"
#include "edit_state/edit_state.hpp"
#include "events/event.hpp"
#include "events/key_codes.hpp"
#include "focus/focus.hpp"
#include "forms/forms.hpp"
#include "scroll/scroll.hpp"

namespace tui {
namespace {

bool is_checkable(const Node* n) { return n->control_kind == CONTROL_CHECKBOX || n->control_kind == CONTROL_RADIO; }

// Counts every child node, while option_at counts only options. The rows of the pop-up must
// therefore match the options one to one and in the same order.
std::int32_t child_index(const Node* parent, const Node* inside) {
  std::int32_t i = 0;
  for (const Node* c = parent->first_child; c; c = c->next_sibling, ++i) {
    if (is_ancestor_or_self(c, inside)) return i;
  }
  return -1;
}

Node* option_at(Node* select, std::int32_t index) {
  std::int32_t i = 0;
  for (Node* c = select->first_child; c; c = c->next_sibling) {
    // The counter advances only for options, so text between them does not shift the index.
    if (c->kind == NODE_ELEMENT && c->tag_id == TAG_OPTION && i++ == index) return c;
  }
  return nullptr;
}

// Needs an open pop-up. The active row is marked by its class alone; there is no separate index to
// keep in step.
Node* active_row(Document* document) {
  const Atom active = atom_find(&document->atoms, "active", 6);
  for (Node* r = document->popup->first_child; r; r = r->next_sibling) {
    if (r->kind == NODE_ELEMENT && active && has_class(r, active)) return r;
  }
  return nullptr;
}

void choose_row(Document* document, Node* row) {
  Node* select = document->popup_select;
  const std::int32_t index = row ? child_index(document->popup, row) : -1;
  Node* option = select && index >= 0 ? option_at(select, index) : nullptr;
  // The select and the option are looked up before closing, since both depend on the pop-up's
  // state. Without a row this only closes it.
  close_select_popup(document);
  if (select && option) choose_option(select, option);
}

void move_active(Document* document, bool down) {
  Node* current = active_row(document);
  Node* next = nullptr;
  if (!current) {
    // With no active row, Down begins at the first row and Up at the last.
    next = down ? document->popup->first_child : document->popup->last_child;
  } else {
    next = down ? current->next_sibling : current->prev_sibling;
  }
  // There is no wrapping: at either end the active row stays as it is.
  if (!next || next->kind != NODE_ELEMENT) return;
  for (Node* r = document->popup->first_child; r; r = r->next_sibling) {
    // Cleared on all other rows, so that only one is active.
    if (r != next && r->kind == NODE_ELEMENT) class_remove_atom(r, "active", 6);
  }
  class_add_atom(next, "active", 6);
  scroll_into_view(next);
}

// The nearest enabled option before or after the selected one.
void step_option(Node* select, bool down) {
  Node* selected = selected_option(select);
  if (!selected) return;
  // Passes over disabled options and stops at the end of the list without wrapping.
  for (Node* c = down ? selected->next_sibling : selected->prev_sibling; c; c = down ? c->next_sibling : c->prev_sibling) {
    if (c->kind == NODE_ELEMENT && c->tag_id == TAG_OPTION && is_enabled(c)) {
      choose_option(select, c);
      return;
    }
  }
}

// Returns whether the key was used. Space and Enter count as used even with no active row, when
// they merely close the pop-up.
bool popup_key(Document* document, std::int32_t key) {
  switch (key) {
    case KEY_SPACE:
    case KEY_ENTER: choose_row(document, active_row(document)); return true;
    case KEY_ESCAPE: close_select_popup(document); return true;
    case KEY_UP:
    case KEY_DOWN: move_active(document, key == KEY_DOWN); return true;
    default: return false;
  }
}

}  // namespace

Node* label_control(Node* label) {
  Document* document = label->document;
  const Atom for_name = atom_find(&document->atoms, "for", 3);
  // A non-empty "for" decides alone: if its id leads nowhere, the controls inside the label are
  // not tried. The element found need not be a control, which click_default checks.
  if (const Attribute* f = for_name ? find_attribute(label, for_name) : nullptr; f && f->value_length) {
    return get_element_by_id(document, f->value, f->value_length);
  }
  // The first control below the label, in document order and without a stack.
  for (Node* n = label->first_child; n;) {
    if (n->kind == NODE_ELEMENT && n->control_kind != CONTROL_NONE) return n;
    if (n->first_child) {
      n = n->first_child;
      continue;
    }
    while (n != label && !n->next_sibling) n = n->parent;
    // Having climbed back to the label means that everything below it was visited.
    n = n == label ? nullptr : n->next_sibling;
  }
  return nullptr;
}

void click_default(Document* document, Node* element) {
  if (document->popup && is_ancestor_or_self(document->popup, element)) {
    // The click may land deep inside a row, so it climbs to the direct child of the pop-up. A
    // click on the pop-up itself climbs past it to null, which closes it without a choice.
    Node* row = element;
    while (row && row->parent != document->popup) row = row->parent;
    choose_row(document, row);
    return;
  }
  Node* label = nullptr;
  for (Node* n = element; n && n->kind == NODE_ELEMENT; n = n->parent) {
    if (is_checkable(n)) {
      // The nearest match wins: a checkbox inside a label toggles here once and never reaches the
      // label. A disabled one swallows the click.
      if (is_enabled(n)) toggle_control(n);
      return;
    }
    if (n->tag_id == TAG_LABEL) {
      label = n;
      break;
    }
    // A select inside a label keeps its click from acting as a click on the label.
    if (n->control_kind == CONTROL_SELECT) return;
  }
  if (!label) return;
  Node* control = label_control(label);
  if (!control || !is_enabled(control) || control->control_kind == CONTROL_NONE) return;
  set_focus(document, control);
  // Other controls, such as text inputs, only receive the focus from their label.
  if (is_checkable(control)) toggle_control(control);
}

bool control_key(Document* document, Node* focused, std::int32_t key, std::int32_t modifiers) {
  // An open pop-up takes the keys first, whatever has the focus.
  if (document->popup) return popup_key(document, key);
  if (!focused || !is_enabled(focused)) return false;
  const bool alt = (modifiers & MOD_ALT) != 0;
  if (is_checkable(focused)) {
    if (key != KEY_SPACE) return false;
    toggle_control(focused);
    return true;
  }
  if (focused->control_kind != CONTROL_SELECT) return false;
  if (key == KEY_SPACE || key == KEY_ENTER || (alt && key == KEY_DOWN)) {
    open_select_popup(document, focused);
    return true;
  }
  // Plain Up and Down change the choice without opening the pop-up. Alt with Down has opened it
  // above, and Alt with Up is left unhandled.
  if ((key == KEY_UP || key == KEY_DOWN) && !alt) {
    step_option(focused, key == KEY_DOWN);
    return true;
  }
  return false;
}

}  // namespace tui
