// C entry points over dom/classes: argument checks and reports; the work stays in dom/.
#include "status/error.hpp"
#include "dom/dom.hpp"
#include <cstring>

using namespace tui;

extern "C" {

int32_t tui_class_add(tui_node* node, const char* name, size_t length) {
  if (!is_element(node) || !name || length == 0) return TUI_BAD_ARGUMENT;
  return class_add_atom(node, name, length);
}

int tui_class_contains(tui_node* node, const char* name, size_t length) {
  if (!is_element(node) || !name || length == 0) return 0;
  const Atom a = atom_find(&node->document->atoms, name, length);
  return a && has_class(node, a) ? 1 : 0;
}

int32_t tui_class_remove(tui_node* node, const char* name, size_t length) {
  if (!is_element(node) || !name || length == 0) return TUI_BAD_ARGUMENT;
  return class_remove_atom(node, name, length);
}

}  // extern "C"
