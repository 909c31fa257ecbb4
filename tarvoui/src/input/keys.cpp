// Keys, characters, keyboard scrolling and the edit commands of the context menu.
#include "dom/dom.hpp"
#include "edit_state/edit_state.hpp"
#include "editing/editing.hpp"
#include "events/event.hpp"
#include "events/key_codes.hpp"
#include "focus/focus.hpp"
#include "forms/forms.hpp"
#include "input/input.hpp"
#include "input/input_internal.hpp"
#include "layout/layout.hpp"
#include "scroll/scroll.hpp"
#include "selection/selection.hpp"

namespace tui {
namespace {

// Turns key presses, typed characters and menu commands into events and default actions. A press
// fires keydown first; if no listener prevents it, the defaults are tried in a fixed order: text
// editing, other controls, button activation, Tab, scrolling, copy. A prevented keydown sets
// swallow_next_character, which input_char consumes, so a key has to arrive before the character
// it produces. Edit commands skip the events and go straight to edit_key as shortcuts.
constexpr float ARROW_SCROLL_PX = 40;

struct KeyEquivalent {
  std::int32_t key, modifiers;
};

// Commands 1..7: undo, cut, copy, paste, delete, select all, redo.
constexpr KeyEquivalent COMMAND_KEYS[] = {
    {0, 0},       {KEY_Z, MOD_CTRL}, {KEY_X, MOD_CTRL}, {KEY_C, MOD_CTRL},
    {KEY_V, MOD_CTRL}, {KEY_DELETE, 0}, {KEY_A, MOD_CTRL}, {KEY_Y, MOD_CTRL},
};

bool is_button(const Node* n) { return n && n->control_kind == CONTROL_BUTTON; }

// Returns true when the press is used up, by a listener or by a default action; false leaves the
// key to the caller.
bool key_down(Document* document, std::int32_t key, std::int32_t modifiers, std::int32_t character, bool repeat) {
  Node* target = document->focused ? document->focused : document->body;
  if (!target) return false;
  hide_tooltip(document);
  const bool prevented = fire_key_event(EVENT_KEYDOWN, target, key, modifiers, character, repeat ? 1 : 0) != 0;
  // Written on each press, so a flag left by a prevented key that produced no character cannot
  // swallow a later one.
  document->swallow_next_character = prevented ? 1 : 0;
  // A listener may have destroyed the document, so no default action may run after that.
  if (prevented || document->destroyed) return true;
  const bool ctrl = (modifiers & MOD_CTRL) != 0;
  const bool alt = (modifiers & MOD_ALT) != 0;
  // Read again after the event, because a listener may have moved the focus away from target.
  Node* focused = document->focused;
  // A key that edit_key declines falls through to the steps below.
  if (Node* editing = editing_focus(document); editing && edit_key(editing, key, modifiers)) return true;
  if (control_key(document, focused, key, modifiers)) return true;
  if ((key == KEY_SPACE || key == KEY_ENTER) && is_button(focused) && is_enabled(focused)) {
    const tui_rect r = node_viewport_rect(focused);
    // A keyboard click reports the button's centre: x 100 and width 80 give 140.
    fire_pointer_event(EVENT_CLICK, focused, r.x + r.width / 2, r.y + r.height / 2, 0, modifiers);
    return true;
  }
  if (key == KEY_TAB && !ctrl && !alt) {
    Node* next = next_tabbable(document, focused, (modifiers & MOD_SHIFT) != 0);
    if (!next) return false;
    set_focus(document, next);
    return true;
  }
  if (keyboard_scroll(document, key, modifiers)) {
    // The content moved under a resting pointer, so the hover chain is worked out again.
    refresh_hover(document, modifiers);
    return true;
  }
  if (ctrl && !alt && key == KEY_C) return copy_selection(document) != 0;
  return false;
}

}  // namespace

// For the arrows dy or dx holds pixels at once; for Home, End and the page keys dy is at first
// just a direction for choosing the container.
bool keyboard_scroll(Document* document, std::int32_t key, std::int32_t modifiers) {
  if (modifiers & (MOD_CTRL | MOD_ALT)) return false;
  Node* start = document->focused ? document->focused : document->body;
  if (!start) return false;
  float dx = 0;
  float dy = 0;
  switch (key) {
    case KEY_HOME: dy = -1; break;
    case KEY_END: dy = 1; break;
    case KEY_PAGE_UP: dy = -1; break;
    case KEY_PAGE_DOWN: dy = 1; break;
    case KEY_UP: dy = -ARROW_SCROLL_PX; break;
    case KEY_DOWN: dy = ARROW_SCROLL_PX; break;
    case KEY_LEFT: dx = -ARROW_SCROLL_PX; break;
    case KEY_RIGHT: dx = ARROW_SCROLL_PX; break;
    default: return false;
  }
  // The scroll ranges read below are valid only after layout.
  document_layout(document, document->viewport_width, document->viewport_height, &document->measurer);
  Node* container = wheel_target(start, dx, dy);
  if (!container) return false;
  ScrollGeometry g;
  if (!scrollbar_geometry(container, &g)) return false;
  if (key == KEY_HOME) return scroll_to(container, container->scroll_x, 0) != 0;
  if (key == KEY_END) return scroll_to(container, container->scroll_x, g.range_y) != 0;
  // dy is still -1 or 1 here, so the product is a signed share of the container's visible height.
  if (key == KEY_PAGE_UP || key == KEY_PAGE_DOWN) dy *= PAGE_FRACTION * g.viewport_height;
  return scroll_to(container, container->scroll_x + dx, container->scroll_y + dy) != 0;
}

int input_key(Document* document, bool down, std::int32_t key, std::int32_t modifiers, std::int32_t character, bool repeat) {
  if (!document) return 0;
  DispatchScope scope(document);
  if (down) return key_down(document, key, modifiers, character, repeat) ? 1 : 0;
  Node* target = document->focused ? document->focused : document->body;
  if (!target) return 0;
  return fire_key_event(EVENT_KEYUP, target, key, modifiers, 0, 0) ? 1 : 0;
}

int input_char(Document* document, std::uint32_t code_point, std::int32_t modifiers) {
  if (!document) return 0;
  // Ctrl alone marks a shortcut, not text. Ctrl with Alt passes, since Windows reports AltGr that
  // way.
  if ((modifiers & MOD_CTRL) && !(modifiers & MOD_ALT)) return 0;
  if (document->swallow_next_character) {
    document->swallow_next_character = 0;
    return 1;
  }
  Node* editing = editing_focus(document);
  if (!editing) return 0;
  DispatchScope scope(document);
  return insert_char(editing, code_point);
}

void input_edit_command(Document* document, std::int32_t command) {
  // The range check also guards the table index; entry 0 is a filler, so command 5 reads the
  // Delete key directly.
  if (!document || command < 1 || command > 7) return;
  DispatchScope scope(document);
  if (Node* editing = editing_focus(document)) {
    edit_key(editing, COMMAND_KEYS[command].key, COMMAND_KEYS[command].modifiers);
  } else if (command == 3) {
    // With no text control in focus, copy is the one command that still applies, to the document's
    // selection.
    copy_selection(document);
  }
}

}  // namespace tui
