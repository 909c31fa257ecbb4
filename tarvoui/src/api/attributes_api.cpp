// C entry points over dom/attributes: argument checks and reports; the work stays in dom/.
#include "status/error.hpp"
#include "atoms/hash.hpp"
#include "dom/tags.hpp"
#include "dom/dom.hpp"
#include "input/input.hpp"
#include "memory/memory.hpp"
#include <cstdlib>
#include <cstring>

using namespace tui;

extern "C" {

// The returned pointer is the attribute's own value, not a copy, so removing the attribute frees
// it. The length is zeroed before any check, so each failing path leaves 0 there.
const char* tui_get_attribute(tui_node* node, const char* name, size_t length, size_t* out_length) {
  if (out_length) *out_length = 0;
  if (!is_element(node) || !name) return nullptr;
  // This lookup does not add to the atom table, so asking for unknown names does not grow it.
  const Attribute* a = find_attribute(node, atom_find_lower(&node->document->atoms, name, length));
  if (!a) return nullptr;
  if (out_length) *out_length = a->value_length;
  return a->value;
}

int tui_has_attribute(tui_node* node, const char* name, size_t length) {
  if (!is_element(node) || !name) return 0;
  return find_attribute(node, atom_find_lower(&node->document->atoms, name, length)) ? 1 : 0;
}

int32_t tui_set_attribute(tui_node* node, const char* name, size_t length, const char* value, size_t value_length) {
  // A null value is accepted when its length is 0 and is stored as the empty string; null with a
  // non-zero length is refused.
  if (!is_element(node) || !name || length == 0 || (!value && value_length)) {
    set_error("set_attribute: bad argument");
    return TUI_BAD_ARGUMENT;
  }
  const int32_t status = set_attribute_internal(node, name, length, value ? value : "", value_length);
  if (status != TUI_OK) return status;
  after_attribute_change(node, atom_find_lower(&node->document->atoms, name, length));
  tooltip_title_changed(node, name, length);
  return TUI_OK;
}

// Removing an attribute the element lacks succeeds without running the change hooks.
int32_t tui_remove_attribute(tui_node* node, const char* name, size_t length) {
  if (!is_element(node) || !name) return TUI_BAD_ARGUMENT;
  Document* d = node->document;
  const Atom name_atom = atom_find_lower(&d->atoms, name, length);
  Attribute* a = find_attribute(node, name_atom);
  if (!a) return TUI_OK;
  // Walking the address of each link lets the head and later records be unlinked the same way. The
  // loop has no null test, so it relies on the record being in this node's list.
  Attribute** link = &node->attributes;
  while (*link != a) link = &(*link)->next;
  *link = a->next;
  mem_free(a->value);
  // The cleared record goes on the document's free list for reuse, so from here on the name has to
  // come from name_atom.
  std::memset(a, 0, sizeof *a);
  a->next = d->free_attributes;
  d->free_attributes = a;

  const InternedNames& n = d->names;
  if (name_atom == n.id) {
    node->id_atom = 0;
  } else if (name_atom == n.class_) {
    node->class_count = 0;
  } else if (name_atom == n.disabled) {
    node->state &= static_cast<std::uint16_t>(~STATE_DISABLED);
  } else if (name_atom == n.type && node->tag_id == TAG_INPUT) {
    node->control_kind = CONTROL_TEXT;
  }
  // Checked and selected share one state bit, so removing either clears it.
  if (name_atom == n.checked || name_atom == n.selected) node->state &= static_cast<std::uint16_t>(~STATE_CHECKED);
  // The hooks run after the unlink and the state resets, so they see the node as it is without the
  // attribute.
  after_attribute_change(node, name_atom);
  tooltip_title_changed(node, name, length);
  return TUI_OK;
}

// Disabling depends on the attribute being present, not on its value: on stores an empty value,
// off removes the attribute.
void tui_set_disabled(tui_node* node, int on) {
  if (!is_element(node)) return;
  if (on) {
    tui_set_attribute(node, "disabled", 8, "", 0);
  } else {
    tui_remove_attribute(node, "disabled", 8);
  }
}

}  // extern "C"
