// Class list edits. The list is the source of truth for matching; the "class" attribute is
// rewritten from it after each edit so that attribute reads agree.
#include <cstring>

#include "status/error.hpp"
#include "dom/dom.hpp"

namespace tui {
namespace {

// Joins the node's classes, leaving out `skip` and adding `extra` (either may be 0).
std::int32_t rewrite_class_attribute(Node* element, Atom skip, Atom extra) {
  Document* d = element->document;
  std::size_t total = 1;
  auto add_length = [&](Atom atom) { total += atom_length(&d->atoms, atom) + 1; };
  for (std::uint16_t i = 0; i < element->class_count; ++i) {
    if (element->class_atoms[i] != skip) add_length(element->class_atoms[i]);
  }
  if (extra) add_length(extra);
  char* text = scratch(d, total);
  if (!text) return TUI_OUT_OF_MEMORY;
  std::size_t length = 0;
  auto append = [&](Atom atom) {
    if (length) text[length++] = ' ';
    const std::uint32_t n = atom_length(&d->atoms, atom);
    std::memcpy(text + length, atom_text(&d->atoms, atom), n);
    length += n;
  };
  for (std::uint16_t i = 0; i < element->class_count; ++i) {
    if (element->class_atoms[i] != skip) append(element->class_atoms[i]);
  }
  if (extra) append(extra);
  text[length] = '\0';
  return set_attribute_internal(element, "class", 5, text, length);
}

}  // namespace

bool has_class(const Node* element, Atom atom) {
  for (std::uint16_t i = 0; i < element->class_count; ++i) {
    if (element->class_atoms[i] == atom) return true;
  }
  return false;
}


std::int32_t class_add_atom(Node* element, const char* name, std::size_t length) {
  Document* d = element->document;
  const Atom a = atom(&d->atoms, name, length);
  if (!a) {
    set_error("out of memory");
    return TUI_OUT_OF_MEMORY;
  }
  if (has_class(element, a)) return TUI_OK;
  if (element->class_count >= MAX_CLASSES_PER_NODE) {
    set_error("out of memory");
    return TUI_OUT_OF_MEMORY;
  }
  const std::int32_t status = rewrite_class_attribute(element, 0, a);
  if (status == TUI_OK) node_invalidate(element, DIRTY_STYLE);
  return status;
}

std::int32_t class_remove_atom(Node* element, const char* name, std::size_t length) {
  const Atom a = atom_find(&element->document->atoms, name, length);
  if (!a || !has_class(element, a)) return TUI_OK;
  const std::int32_t status = rewrite_class_attribute(element, a, 0);
  if (status == TUI_OK) node_invalidate(element, DIRTY_STYLE);
  return status;
}

}  // namespace tui

using namespace tui;
