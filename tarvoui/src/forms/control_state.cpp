// Checked and selected state: check boxes, radio groups and the options of a select.
#include <cstring>

#include "dom/dom.hpp"
#include "dom/tags.hpp"
#include "edit_state/edit_state.hpp"
#include "events/event.hpp"
#include "forms/forms.hpp"

namespace tui {
namespace {

// Options are left out here, so set_checked accepts them through its own is_option test.
bool is_checkable(const Node* n) {
  return n->control_kind == CONTROL_CHECKBOX || n->control_kind == CONTROL_RADIO;
}

// Returns whether the bit really flipped, which lets select_option invalidate only the options
// that changed.
bool set_flag(Node* n, bool on) {
  const std::uint16_t before = n->state;
  n->state = on ? static_cast<std::uint16_t>(n->state | STATE_CHECKED)
                : static_cast<std::uint16_t>(n->state & ~STATE_CHECKED);
  return n->state != before;
}

// A missing attribute matches nothing, not even another missing one. Equal lengths are established
// first, so memcmp stays inside both values.
bool same_text(const Attribute* a, const Attribute* b) {
  return a && b && a->value_length == b->value_length && std::memcmp(a->value, b->value, a->value_length) == 0;
}

// Every other checked radio of the same name loses its mark: one group for the whole
// document, walked in document order without a stack, so no list is too long or too deep.
void uncheck_radio_group(Node* radio) {
  const Atom name = atom_find(&radio->document->atoms, "name", 4);
  const Attribute* group = name ? find_attribute(radio, name) : nullptr;
  // A radio with no name, or an empty one, belongs to no group and leaves the other radios alone.
  if (!group || group->value_length == 0) return;
  Node* top = radio->document->html;
  if (!top) return;
  for (Node* n = top; n;) {
    if (n != radio && n->kind == NODE_ELEMENT && n->control_kind == CONTROL_RADIO && (n->state & STATE_CHECKED) &&
        same_text(find_attribute(n, name), group)) {
      set_flag(n, false);
      node_invalidate(n, DIRTY_STYLE | DIRTY_PAINT);
    }
    // Children come first, then the next sibling; at the end of a branch the walk climbs until an
    // ancestor has a sibling. Reaching top on the climb ends it.
    if (n->first_child) {
      n = n->first_child;
      continue;
    }
    while (n != top && !n->next_sibling) n = n->parent;
    n = n == top ? nullptr : n->next_sibling;
  }
}

// Counts option children only, so in text, option, text, option the index 1 finds the second
// option. An index past the last one gives null.
Node* option_at(const Node* select, std::int32_t index) {
  if (index < 0) return nullptr;
  std::int32_t i = 0;
  for (Node* c = select->first_child; c; c = c->next_sibling) {
    if (is_option(c) && i++ == index) return c;
  }
  return nullptr;
}

}  // namespace

int is_checked(const Node* node) { return node && node->kind == NODE_ELEMENT && (node->state & STATE_CHECKED) ? 1 : 0; }

void set_checked(Node* node, bool on) {
  if (!node || node->kind != NODE_ELEMENT || !(is_checkable(node) || is_option(node))) return;
  // Without a change nothing is invalidated and the radio group is not walked.
  if (((node->state & STATE_CHECKED) != 0) == on) return;
  set_flag(node, on);
  // Only switching on clears the group; switching a radio off may leave its group with no mark.
  // The new radio already has its mark here, and the walk skips it by pointer.
  if (on && node->control_kind == CONTROL_RADIO) uncheck_radio_group(node);
  node_invalidate(node, DIRTY_STYLE | DIRTY_PAINT);
  Node* select = node->parent;
  if (is_option(node) && select && select->control_kind == CONTROL_SELECT && select->kind == NODE_ELEMENT) {
    // The select itself needs layout as well as paint when one of its options changes state.
    node_invalidate(select, DIRTY_LAYOUT | DIRTY_PAINT);
  }
}

// Without a checked option the first one counts as selected: three unmarked options give 0, a mark
// on the third gives 2, and a select with no options gives -1.
std::int32_t selected_index(const Node* select) {
  if (!select || select->kind != NODE_ELEMENT || select->control_kind != CONTROL_SELECT) return -1;
  std::int32_t index = 0;
  std::int32_t first = -1;
  for (const Node* c = select->first_child; c; c = c->next_sibling) {
    if (!is_option(c)) continue;
    if (c->state & STATE_CHECKED) return index;
    if (first < 0) first = index;
    ++index;
  }
  return first;
}

std::int32_t set_selected_index(Node* select, std::int32_t index) {
  if (!select || select->kind != NODE_ELEMENT || select->control_kind != CONTROL_SELECT) return TUI_BAD_ARGUMENT;
  Node* option = option_at(select, index);
  if (!option) return TUI_BAD_ARGUMENT;
  // The result is dropped, so picking the option that is already selected is still TUI_OK. No
  // input or change event is fired on this path.
  select_option(select, option);
  return TUI_OK;
}

// One pass marks the given option and clears its siblings. A null option matches no child, so it
// clears them all.
bool select_option(Node* select, Node* option) {
  bool changed = false;
  for (Node* c = select->first_child; c; c = c->next_sibling) {
    if (!is_option(c) || !set_flag(c, c == option)) continue;
    node_invalidate(c, DIRTY_STYLE);
    changed = true;
  }
  if (changed) node_invalidate(select, DIRTY_LAYOUT | DIRTY_PAINT);
  return changed;
}

void choose_option(Node* select, Node* option) {
  // The order matters: select_option runs only for an enabled option, and its false result,
  // meaning nothing changed, suppresses both events.
  if (!option || !is_enabled(option) || !select_option(select, option)) return;
  fire_simple_event(EVENT_INPUT, select);
  fire_simple_event(EVENT_CHANGE, select);
}

void toggle_control(Node* control) {
  const bool checked = (control->state & STATE_CHECKED) != 0;
  // A checked radio cannot be toggled off, and no events are fired for it.
  if (control->control_kind == CONTROL_RADIO && checked) return;
  set_checked(control, !checked);
  fire_simple_event(EVENT_INPUT, control);
  fire_simple_event(EVENT_CHANGE, control);
}

}  // namespace tui
