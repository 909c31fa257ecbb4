#include "edit_state/edit_state.hpp"

#include <cstring>

#include "atoms/hash.hpp"
#include "dom/dom.hpp"
#include "dom/owned_parts.hpp"
#include "dom/tags.hpp"
#include "memory/memory.hpp"

namespace tui {
namespace {

constexpr char BULLET[] = "\xE2\x80\xA2";  // U+2022
constexpr std::uint32_t BULLET_BYTES = 3;

void free_edit_state(EditState* state) {
  if (!state) return;
  edit_stack_clear(&state->undo);
  edit_stack_clear(&state->redo);
  mem_free(state->undo.entries);
  mem_free(state->redo.entries);
  mem_free(state->composition);
  mem_free(state->display);
  mem_free(state);
}

bool type_is(const Node* n, const char* keyword) {
  const Attribute* a = find_attribute(n, n->document->names.type);
  return a && keyword_eq(a->value, a->value_length, keyword);
}

std::uint32_t characters_in(const char* text, std::uint32_t length) {
  std::uint32_t count = 0;
  for (std::uint32_t i = 0; i < length; ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++count;
  }
  return count;
}

// Byte offset of the n-th character start.
std::uint32_t offset_of_character(const char* text, std::uint32_t length, std::uint32_t n) {
  std::uint32_t i = 0;
  while (i < length && n > 0) {
    ++i;
    while (i < length && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    --n;
  }
  return i;
}

bool reserve_display(EditState* state, std::uint64_t size) {
  if (size <= state->display_capacity && state->display) return true;
  if (size > UINT32_MAX) return false;
  auto* grown = static_cast<char*>(mem_realloc(state->display, static_cast<std::size_t>(size)));
  if (!grown) return false;
  state->display = grown;
  state->display_capacity = static_cast<std::uint32_t>(size);
  return true;
}

}  // namespace

EditState* edit_state(Node* control) {
  if (!control) return nullptr;
  if (control->edit) return control->edit;
  owned_part_releasers().edit = free_edit_state;
  control->edit = static_cast<EditState*>(mem_calloc(1, sizeof(EditState)));
  return control->edit;
}

void edit_stack_clear(EditStack* stack) {
  for (std::uint16_t i = 0; i < stack->count; ++i) mem_free(stack->entries[i].text);
  stack->count = 0;
}

bool is_textarea(const Node* n) { return n && n->kind == NODE_ELEMENT && n->tag_id == TAG_TEXTAREA; }

bool is_text_control(const Node* n) {
  return n && n->kind == NODE_ELEMENT &&
         (n->tag_id == TAG_TEXTAREA || (n->tag_id == TAG_INPUT && n->control_kind == CONTROL_TEXT));
}

bool is_password(const Node* n) { return n && n->tag_id == TAG_INPUT && type_is(n, "password"); }
bool is_number_input(const Node* n) { return n && n->tag_id == TAG_INPUT && type_is(n, "number"); }

bool is_read_only(const Node* n) {
  const Atom readonly = atom_find(&n->document->atoms, "readonly", 8);
  return readonly && find_attribute(n, readonly);
}

bool is_enabled(const Node* n) {
  for (; n; n = n->parent) {
    if (n->state & STATE_DISABLED) return false;
  }
  return true;
}

TextView control_value(Node* control) {
  std::size_t length = 0;
  const char* text = get_value(control, &length);
  if (!text) return TextView{"", 0};
  return TextView{text, static_cast<std::uint32_t>(length)};
}

bool edit_display_override(Node* control, TextView value, TextView* shown) {
  const bool password = is_password(control);
  EditState* state = control->edit;
  const bool composing = state && state->composing && state->composition_length > 0;
  if (!password && !composing) return false;
  state = edit_state(control);
  if (!state) return false;
  const std::uint32_t caret = state->caret > value.length ? value.length : state->caret;
  const std::uint32_t comp = composing ? state->composition_length : 0;
  const std::uint64_t before = password ? std::uint64_t{characters_in(value.text, caret)} * BULLET_BYTES : caret;
  const std::uint64_t after =
      password ? std::uint64_t{characters_in(value.text + caret, value.length - caret)} * BULLET_BYTES
               : value.length - caret;
  if (!reserve_display(state, before + comp + after + 1)) return false;
  char* out = state->display;
  auto put = [&](const char* text, std::uint32_t length, std::uint64_t masked) {
    if (!password) {
      std::memcpy(out, text, length);
      out += length;
      return;
    }
    for (std::uint64_t i = 0; i < masked; i += BULLET_BYTES, out += BULLET_BYTES) std::memcpy(out, BULLET, BULLET_BYTES);
  };
  put(value.text, caret, before);
  if (comp) {
    std::memcpy(out, state->composition, comp);
    out += comp;
  }
  put(value.text + caret, value.length - caret, after);
  *out = '\0';
  shown->text = state->display;
  shown->length = static_cast<std::uint32_t>(out - state->display);
  return true;
}

std::uint32_t value_to_display(Node* control, TextView value, std::uint32_t offset) {
  if (offset > value.length) offset = value.length;
  const EditState* state = control->edit;
  const std::uint32_t caret = state ? (state->caret > value.length ? value.length : state->caret) : 0;
  const std::uint32_t comp = state && state->composing ? state->composition_length : 0;
  std::uint32_t shown = is_password(control) ? characters_in(value.text, offset) * BULLET_BYTES : offset;
  if (comp && offset > caret) shown += comp;
  return shown;
}

std::uint32_t display_to_value(Node* control, TextView value, std::uint32_t offset) {
  const EditState* state = control->edit;
  const std::uint32_t caret = state ? (state->caret > value.length ? value.length : state->caret) : 0;
  const std::uint32_t comp = state && state->composing ? state->composition_length : 0;
  if (comp) {
    const std::uint32_t caret_shown = value_to_display(control, value, caret);
    if (offset > caret_shown && offset <= caret_shown + comp) return caret;
    if (offset > caret_shown + comp) offset -= comp;
  }
  if (is_password(control)) return offset_of_character(value.text, value.length, offset / BULLET_BYTES);
  return offset > value.length ? value.length : offset;
}

}  // namespace tui
