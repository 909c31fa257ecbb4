// Event records, event codes and dispatch along the element path.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dom/document.hpp"

namespace tui {

enum EventCode : std::int32_t {
  EVENT_CLICK = 1, EVENT_DBLCLICK, EVENT_MOUSEDOWN, EVENT_MOUSEUP, EVENT_MOUSEMOVE, EVENT_MOUSEENTER,
  EVENT_MOUSELEAVE, EVENT_WHEEL, EVENT_KEYDOWN, EVENT_KEYUP, EVENT_INPUT, EVENT_CHANGE, EVENT_FOCUS,
  EVENT_BLUR, EVENT_SCROLL, EVENT_RESIZE, EVENT_CONTEXTMENU, EVENT_ACTIVATE, EVENT_DEACTIVATE,
  EVENT_COMPOSITIONSTART, EVENT_COMPOSITIONUPDATE, EVENT_COMPOSITIONEND,
};

inline constexpr std::size_t MAX_DISPATCH_PATH = 256;

enum Modifier : std::int32_t { MOD_SHIFT = 1, MOD_CTRL = 2, MOD_ALT = 4, MOD_WIN = 8 };

struct KeyPayload {
  std::int32_t key_code;
  std::int32_t modifiers;
  std::int32_t character;  // code point, 0 when none
  std::int32_t repeat;
};

struct PointerPayload {
  float x, y;  // view coordinates
  std::int32_t button;  // 0 left, 1 middle, 2 right, 3 and 4 extra
  float wheel_delta;    // notches, positive away from the user
  std::int32_t modifiers;
};

struct TextPayload {
  const char* text;  // never null
  std::size_t length;
};

// -1 when the name is not an event name (exact, case-sensitive).
std::int32_t event_code(const char* name, std::size_t length);
bool event_bubbles(std::int32_t code);
bool event_is_pointer(std::int32_t code);

}  // namespace tui

struct tui_event {
  std::int32_t type;
  tui_node* target;
  tui_node* current;
  std::uint8_t stop;
  std::uint8_t default_prevented;
  union {
    tui::KeyPayload key;
    tui::PointerPayload pointer;
    tui::TextPayload text;
  } payload;
};

namespace tui {

using Event = ::tui_event;

// Returns whether the default action was prevented.
std::uint8_t dispatch_event(Event* event);
std::uint8_t fire_pointer_event(std::int32_t code, Node* target, float x, float y, std::int32_t button,
                                std::int32_t modifiers);
// Key events carry the key fields of the input; key up passes 0 for character and repeat.
std::uint8_t fire_key_event(std::int32_t code, Node* target, std::int32_t key_code, std::int32_t modifiers,
                            std::int32_t character, std::int32_t repeat);
// Composition events carry the text; a null text is sent as the empty text.
std::uint8_t fire_text_event(std::int32_t code, Node* target, const char* text, std::size_t length);
// Fires an event without payload at the target.
std::uint8_t fire_simple_event(std::int32_t code, Node* target);
// Brackets an input step: nodes removed by any listener inside outlive the whole step. When the
// outermost bracket ends the document may be gone (its host destroyed meanwhile).
void begin_dispatch(Document* document);
void end_dispatch(Document* document);

}  // namespace tui
