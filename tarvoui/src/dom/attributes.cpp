// Attribute records and the side effects of the names the library understands.
#include <cstdlib>
#include <cstring>

#include "status/error.hpp"
#include "atoms/hash.hpp"
#include "memory/memory.hpp"
#include "dom/tags.hpp"
#include "dom/dom.hpp"

namespace tui {
namespace {

bool is_class_separator(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

struct ClassList {
  Atom* atoms = nullptr;
  std::uint32_t count = 0;
  std::uint32_t capacity = 0;
};

// Calls fn(start, length) for each class piece of an attribute value; stops when fn says so.
template <class Fn>
bool for_each_class_piece(const char* value, std::size_t length, Fn fn) {
  std::size_t i = 0;
  while (i < length) {
    while (i < length && is_class_separator(value[i])) ++i;
    const std::size_t start = i;
    while (i < length && !is_class_separator(value[i])) ++i;
    if (i > start && !fn(value + start, i - start)) return false;
  }
  return true;
}

// Distinct class atoms in order of appearance; false when memory runs out or the node would
// hold more classes than its count can say. Every piece is interned first, so that repeats
// can then be found with one bit per atom id and long class lists stay linear.
bool parse_classes(Document* document, const char* value, std::size_t length, ClassList* out) {
  AtomTable* atoms = &document->atoms;
  std::size_t pieces = 0;
  if (!for_each_class_piece(value, length, [&](const char* piece, std::size_t piece_length) {
        ++pieces;
        return atom(atoms, piece, piece_length) != 0;
      })) {
    return false;
  }
  if (pieces == 0) return true;
  const std::size_t wanted = pieces < MAX_CLASSES_PER_NODE ? pieces : MAX_CLASSES_PER_NODE;
  out->atoms = static_cast<Atom*>(mem_alloc(wanted * sizeof(Atom)));
  auto* seen = static_cast<std::uint8_t*>(mem_calloc(atoms->count / 8 + 1, 1));
  if (!out->atoms || !seen) {
    mem_free(seen);
    return false;
  }
  out->capacity = static_cast<std::uint32_t>(wanted);
  const bool ok = for_each_class_piece(value, length, [&](const char* piece, std::size_t piece_length) {
    const Atom a = atom_find(atoms, piece, piece_length);
    if ((seen[a / 8] >> (a % 8)) & 1) return true;
    if (out->count >= MAX_CLASSES_PER_NODE) return false;
    seen[a / 8] = static_cast<std::uint8_t>(seen[a / 8] | (1u << (a % 8)));
    out->atoms[out->count++] = a;
    return true;
  });
  mem_free(seen);
  return ok;
}

std::uint8_t input_control_kind(const char* value, std::size_t length) {
  if (keyword_eq(value, length, "checkbox")) return CONTROL_CHECKBOX;
  if (keyword_eq(value, length, "radio")) return CONTROL_RADIO;
  if (keyword_eq(value, length, "button") || keyword_eq(value, length, "submit") ||
      keyword_eq(value, length, "reset")) {
    return CONTROL_BUTTON;
  }
  return CONTROL_TEXT;
}

bool name_is(const Document* document, Atom name, const char* text) {
  return keyword_eq(atom_text(&document->atoms, name), atom_length(&document->atoms, name), text) != 0;
}

bool affects_layout_name(const Document* document, Atom name) {
  return name_is(document, name, "placeholder") || name == document->names.value || name_is(document, name, "src") ||
         name_is(document, name, "width") || name_is(document, name, "height");
}

std::int32_t out_of_memory() {
  set_error("out of memory");
  return TUI_OUT_OF_MEMORY;
}

}  // namespace

void after_attribute_change(Node* element, Atom name) {
  Document* d = element->document;
  const auto affects = d->sheet_hooks.attribute_affects_style;
  if (!affects || affects(d, name)) node_invalidate(element, DIRTY_STYLE);
  if (affects_layout_name(d, name)) node_invalidate(element, DIRTY_LAYOUT | DIRTY_PAINT);
}


Attribute* find_attribute(const Node* element, Atom name) {
  if (!name) return nullptr;
  for (Attribute* a = element->attributes; a; a = a->next) {
    if (a->name == name) return a;
  }
  return nullptr;
}

std::int32_t set_attribute_internal(Node* element, const char* name, std::size_t length, const char* value,
                                    std::size_t value_length) {
  Document* d = element->document;
  if (value_length >= UINT32_MAX) return out_of_memory();
  const Atom name_atom = atom_lower(&d->atoms, name, length);
  if (!name_atom) return out_of_memory();

  // Everything that can fail happens before the node changes.
  Attribute* record = find_attribute(element, name_atom);
  char* buffer = record ? record->value : nullptr;
  std::uint32_t capacity = record ? record->value_capacity : 0;
  char* fresh_buffer = nullptr;
  if (!buffer || capacity < value_length + 1) {
    fresh_buffer = static_cast<char*>(mem_alloc(value_length + 1));
    if (!fresh_buffer) return out_of_memory();
    capacity = static_cast<std::uint32_t>(value_length + 1);
  }
  ClassList classes;
  Atom id_atom = 0;
  if (name_atom == d->names.class_ && !parse_classes(d, value, value_length, &classes)) {
    mem_free(classes.atoms);
    mem_free(fresh_buffer);
    return out_of_memory();
  }
  if (name_atom == d->names.id && value_length) {
    id_atom = atom(&d->atoms, value, value_length);
    if (!id_atom) {
      mem_free(fresh_buffer);
      return out_of_memory();
    }
  }
  bool new_record = false;
  if (!record) {
    record = d->free_attributes;
    if (record) {
      d->free_attributes = record->next;
    } else {
      record = arena_new_zeroed<Attribute>(&d->node_arena);
      if (!record) {
        mem_free(classes.atoms);
        mem_free(fresh_buffer);
        return out_of_memory();
      }
    }
    new_record = true;
  }

  // The value may alias the old buffer (a caller passing back what get_attribute gave): copy
  // before the old buffer goes.
  if (fresh_buffer) buffer = fresh_buffer;
  if (value_length) std::memmove(buffer, value, value_length);
  buffer[value_length] = '\0';
  if (fresh_buffer) mem_free(record->value);  // null for a new record
  record->name = name_atom;
  record->value = buffer;
  record->value_length = static_cast<std::uint32_t>(value_length);
  record->value_capacity = capacity;
  if (new_record) {
    record->next = element->attributes;
    element->attributes = record;
  }

  const InternedNames& n = d->names;
  if (name_atom == n.id) {
    element->id_atom = id_atom;
  } else if (name_atom == n.class_) {
    mem_free(element->class_atoms);
    element->class_atoms = classes.atoms;
    element->class_count = static_cast<std::uint16_t>(classes.count);
    element->class_capacity = classes.capacity;
  } else if (name_atom == n.disabled) {
    element->state |= STATE_DISABLED;
  } else if (name_atom == n.dir) {
    d->dir_seen = true;
  } else if (name_is(d, name_atom, "lang")) {
    d->lang_seen = true;
  } else if (name_atom == n.type && element->tag_id == TAG_INPUT) {
    element->control_kind = input_control_kind(value, value_length);
  }
  if ((name_atom == n.checked && element->tag_id == TAG_INPUT) ||
      (name_atom == n.selected && element->tag_id == TAG_OPTION)) {
    element->state |= STATE_CHECKED;
  }
  return TUI_OK;
}

}  // namespace tui

using namespace tui;
