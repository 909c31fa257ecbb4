// C entry points over events/dispatch: argument checks and reports; the work stays in events/.
#include "status/error.hpp"
#include "dom/dom.hpp"
#include "events/event.hpp"
#include <cstring>

using namespace tui;

extern "C" {

// Registers a listener at the tail of the node's list, which keeps registration order. The same
// type, callback and user_data twice is one listener, and the repeat call still returns TUI_OK.
int32_t tui_on(tui_node* node, const char* type, size_t length, tui_event_listener callback, void* user_data) {
  if (!is_element(node) || !type || !callback) {
    set_error("on: bad argument");
    return TUI_BAD_ARGUMENT;
  }
  const std::int32_t code = event_code(type, length);
  if (code < 0) {
    // The type is counted text that need not end in NUL, so the message prints it with an explicit
    // precision.
    set_error("on: unknown event type '%.*s'", quoted_length(length), type);
    return TUI_BAD_ARGUMENT;
  }
  // The duplicate scan also remembers the tail, which saves a second walk when appending.
  Listener* last = nullptr;
  for (Listener* l = node->listeners; l; l = l->next) {
    if (l->code == code && l->callback == callback && l->user_data == user_data) return TUI_OK;
    last = l;
  }
  Document* d = node->document;
  // A recycled record is preferred; the node arena is used when the free list is empty. Either way
  // the whole record is overwritten, so no old link survives.
  Listener* record = d->free_listeners;
  if (record) {
    d->free_listeners = record->next;
  } else {
    record = arena_new_zeroed<Listener>(&d->node_arena);
    if (!record) {
      set_error("out of memory");
      return TUI_OUT_OF_MEMORY;
    }
  }
  *record = Listener{code, callback, user_data, nullptr};
  if (last) {
    last->next = record;
  } else {
    node->listeners = record;
  }
  return TUI_OK;
}

// The type is tested before the payload is read, because the key part has meaning for key events
// alone.
int32_t tui_event_key_code(tui_event* event) {
  if (!event || (event->type != EVENT_KEYDOWN && event->type != EVENT_KEYUP)) return 0;
  return event->payload.key.key_code;
}

// Modifiers sit in different payload parts for key and pointer events; other types report 0.
int32_t tui_event_modifiers(tui_event* event) {
  if (!event) return 0;
  if (event->type == EVENT_KEYDOWN || event->type == EVENT_KEYUP) return event->payload.key.modifiers;
  if (event_is_pointer(event->type)) return event->payload.pointer.modifiers;
  return 0;
}

// The result 0 also stands for a null or non-pointer event, so check the type before relying on
// it.
int32_t tui_event_button(tui_event* event) {
  if (!event || !event_is_pointer(event->type)) return 0;
  return event->payload.pointer.button;
}

void tui_event_prevent_default(tui_event* event) {
  if (event) event->default_prevented = 1;
}

tui_node* tui_event_target(tui_event* event) { return event ? event->target : nullptr; }

}  // extern "C"
