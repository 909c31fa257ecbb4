// Listener registration and dispatch. Removal inside listeners is safe because freeing waits
// for the outermost dispatch (see remove_node); the host is held for the same span.
#include <cstring>

#include "status/error.hpp"
#include "dom/dom.hpp"
#include "events/event.hpp"

namespace tui {

void begin_dispatch(Document* d) {
  if (d->dispatch_depth++ == 0 && d->owner_retain) d->owner_retain(d->owner);
}

void end_dispatch(Document* d) {
  if (d->dispatch_depth <= 0) return;  // unbalanced: there is no hold to give back
  if (--d->dispatch_depth > 0) return;
  free_deferred(d);
  // Last: releasing the owner may tear the document down.
  if (d->owner_release) d->owner_release(d->owner);
}

std::uint8_t dispatch_event(Event* event) {
  Node* target = event ? event->target : nullptr;
  if (!is_element(target)) return 0;
  Document* d = target->document;
  begin_dispatch(d);

  Node* path[MAX_DISPATCH_PATH];
  // Listeners added while this event runs wait for the next one: each list is walked only to
  // the tail it had when the dispatch began.
  Listener* tails[MAX_DISPATCH_PATH];
  std::size_t length = 0;
  for (Node* n = target; n && n->kind == NODE_ELEMENT && length < MAX_DISPATCH_PATH; n = n->parent) {
    path[length++] = n;
    if (!event_bubbles(event->type)) break;
  }
  for (std::size_t i = 0; i < length; ++i) {
    Listener* tail = path[i]->listeners;
    while (tail && tail->next) tail = tail->next;
    tails[i] = tail;
  }

  for (std::size_t i = 0; i < length && !event->stop && !d->destroyed; ++i) {
    event->current = path[i];
    if (!tails[i]) continue;
    for (Listener* l = path[i]->listeners; l && !d->destroyed; l = l->next) {
      if (l->code == event->type) l->callback(event, l->user_data);
      if (l == tails[i]) break;
    }
  }
  const std::uint8_t prevented = event->default_prevented;
  end_dispatch(d);
  return prevented;
}

std::uint8_t fire_pointer_event(std::int32_t code, Node* target, float x, float y, std::int32_t button,
                                std::int32_t modifiers) {
  Event e;
  std::memset(&e, 0, sizeof e);
  e.type = code;
  e.target = target;
  e.payload.pointer = PointerPayload{x, y, button, 0.0f, modifiers};
  return dispatch_event(&e);
}

std::uint8_t fire_key_event(std::int32_t code, Node* target, std::int32_t key_code, std::int32_t modifiers,
                            std::int32_t character, std::int32_t repeat) {
  Event e;
  std::memset(&e, 0, sizeof e);
  e.type = code;
  e.target = target;
  e.payload.key = KeyPayload{key_code, modifiers, character, repeat};
  return dispatch_event(&e);
}

std::uint8_t fire_text_event(std::int32_t code, Node* target, const char* text, std::size_t length) {
  Event e;
  std::memset(&e, 0, sizeof e);
  e.type = code;
  e.target = target;
  e.payload.text = TextPayload{text ? text : "", text ? length : 0};
  return dispatch_event(&e);
}

std::uint8_t fire_simple_event(std::int32_t code, Node* target) {
  Event e;
  std::memset(&e, 0, sizeof e);
  e.type = code;
  e.target = target;
  return dispatch_event(&e);
}

}  // namespace tui

using namespace tui;
