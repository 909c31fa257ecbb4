// IME composition inside a text control: the preedit text shown at the caret, then committed
// as an edit or cancelled.
#include <cstring>

#include "dom/dom.hpp"
#include "editing/editing.hpp"
#include "events/event.hpp"
#include "memory/memory.hpp"

namespace tui {
namespace {

bool store_composition(EditState* state, const char* text, std::uint32_t length) {
  if (std::uint64_t{length} + 1 > state->composition_capacity || !state->composition) {
    auto* grown = static_cast<char*>(mem_realloc(state->composition, std::size_t{length} + 1));
    if (!grown) return false;
    state->composition = grown;
    state->composition_capacity = length + 1;
  }
  if (length) std::memcpy(state->composition, text, length);
  state->composition[length] = '\0';
  state->composition_length = length;
  return true;
}

void clear_composition(EditState* state) {
  state->composing = 0;
  state->composition_length = 0;
  state->composition_cursor = 0;
}

}  // namespace

void composition_update(Node* control, const char* text, std::uint32_t length, std::int32_t cursor) {
  EditState* state = edit_state(control);
  if (!state) return;
  if (state->caret != state->anchor) replace_range(control, state->anchor, state->caret, "", 0, EDIT_OTHER);
  const bool existed = state->composing != 0;
  if (!store_composition(state, text, length)) return;
  state->composing = 1;
  state->composition_cursor = cursor < 0 ? 0 : (static_cast<std::uint32_t>(cursor) > length ? static_cast<std::int32_t>(length) : cursor);
  Document* document = control->document;
  document->caret_visible = 1;
  document->caret_restart = 1;
  node_invalidate(control, DIRTY_LAYOUT | DIRTY_PAINT);
  scroll_caret_into_view(control);
  if (!existed && length == 0) {
    clear_composition(state);
    return;
  }
  if (!existed) fire_text_event(EVENT_COMPOSITIONSTART, control, "", 0);
  fire_text_event(EVENT_COMPOSITIONUPDATE, control, text, length);
  fire_simple_event(EVENT_INPUT, control);
}

void composition_commit(Node* control, const char* text, std::uint32_t length) {
  EditState* state = edit_state(control);
  if (!state) return;
  const bool existed = state->composing != 0;
  clear_composition(state);
  node_invalidate(control, DIRTY_LAYOUT | DIRTY_PAINT);
  replace_range(control, state->anchor, state->caret, text, length, EDIT_OTHER);
  if (existed || length > 0) fire_text_event(EVENT_COMPOSITIONEND, control, text, length);
}

void composition_cancel(Node* control) {
  EditState* state = control->edit;
  if (!state || !state->composing) return;
  clear_composition(state);
  node_invalidate(control, DIRTY_LAYOUT | DIRTY_PAINT);
  fire_simple_event(EVENT_INPUT, control);
  fire_text_event(EVENT_COMPOSITIONEND, control, "", 0);
}

}  // namespace tui
