// IME composition inside a text control: the preedit text shown at the caret, then committed
// as an edit or cancelled.
#include <cstring>

#include "dom/dom.hpp"
#include "editing/editing.hpp"
#include "events/event.hpp"
#include "memory/memory.hpp"

namespace tui {
namespace {

bool store_composition(EditState* e, const char* text, std::uint32_t length) {
  if (std::uint64_t{length} + 1 > e->composition_capacity || !e->composition) {
    auto* grown = static_cast<char*>(mem_realloc(e->composition, std::size_t{length} + 1));
    if (!grown) return false;
    e->composition = grown;
    e->composition_capacity = length + 1;
  }
  if (length) std::memcpy(e->composition, text, length);
  e->composition[length] = '\0';
  e->composition_length = length;
  return true;
}

void clear_composition(EditState* e) {
  e->composing = 0;
  e->composition_length = 0;
  e->composition_cursor = 0;
}

}  // namespace

void composition_update(Node* control, const char* text, std::uint32_t length, std::int32_t cursor) {
  EditState* e = edit_state(control);
  if (!e) return;
  if (e->caret != e->anchor) replace_range(control, e->anchor, e->caret, "", 0, EDIT_OTHER);
  const bool existed = e->composing != 0;
  if (!store_composition(e, text, length)) return;
  e->composing = 1;
  e->composition_cursor = cursor < 0 ? 0 : (static_cast<std::uint32_t>(cursor) > length ? static_cast<std::int32_t>(length) : cursor);
  Document* d = control->document;
  d->caret_visible = 1;
  d->caret_restart = 1;
  node_invalidate(control, DIRTY_LAYOUT | DIRTY_PAINT);
  scroll_caret_into_view(control);
  if (!existed && length == 0) {
    clear_composition(e);
    return;
  }
  if (!existed) fire_text_event(EVENT_COMPOSITIONSTART, control, "", 0);
  fire_text_event(EVENT_COMPOSITIONUPDATE, control, text, length);
  fire_simple_event(EVENT_INPUT, control);
}

void composition_commit(Node* control, const char* text, std::uint32_t length) {
  EditState* e = edit_state(control);
  if (!e) return;
  const bool existed = e->composing != 0;
  clear_composition(e);
  node_invalidate(control, DIRTY_LAYOUT | DIRTY_PAINT);
  replace_range(control, e->anchor, e->caret, text, length, EDIT_OTHER);
  if (existed || length > 0) fire_text_event(EVENT_COMPOSITIONEND, control, text, length);
}

void composition_cancel(Node* control) {
  EditState* e = control->edit;
  if (!e || !e->composing) return;
  clear_composition(e);
  node_invalidate(control, DIRTY_LAYOUT | DIRTY_PAINT);
  fire_simple_event(EVENT_INPUT, control);
  fire_text_event(EVENT_COMPOSITIONEND, control, "", 0);
}

}  // namespace tui
