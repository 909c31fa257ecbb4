// Pointer presses, releases, moves and the pointer leaving the view.
#include "dom/dom.hpp"
#include "edit_state/edit_state.hpp"
#include "editing/editing.hpp"
#include "events/event.hpp"
#include "focus/focus.hpp"
#include "forms/forms.hpp"
#include "input/input.hpp"
#include "input/input_internal.hpp"
#include "scroll/scroll.hpp"
#include "selection/selection.hpp"

namespace tui {
namespace {

constexpr std::int32_t PRIMARY = 0;
constexpr std::int32_t SECONDARY = 2;

Node* nearest_focusable(Node* n) {
  for (; n && n->kind == NODE_ELEMENT; n = n->parent) {
    if (focusable(n)) return n;
  }
  return nullptr;
}

void refresh_handle_hover(Document* d, float x, float y) {
  if (!d->destroyed) scrollbar_hover(d, d->hovered, x, y);
}

void primary_press(Document* d, Node* element, float x, float y, std::int32_t modifiers, bool double_click) {
  if (d->popup && is_ancestor_or_self(d->popup, element)) return;  // the release chooses
  const bool had_popup = d->popup != nullptr;
  Node* target = nearest_focusable(element);
  set_focus(d, target);
  if (d->destroyed) return;
  close_select_popup(d);
  if (target && target == d->focused && target->control_kind == CONTROL_SELECT && !had_popup) {
    open_select_popup(d, target);
  }
  if (element && element == editing_focus(d)) {
    place_caret(element, x, y, (modifiers & MOD_SHIFT) != 0, double_click ? 2 : 1);
    return;
  }
  if (element && is_text_control(element)) return;
  if (modifiers & MOD_SHIFT) {
    selection_extend(d, x, y);
  } else {
    selection_start(d, x, y);
  }
}

void press(Document* d, std::int32_t button, float x, float y, std::int32_t modifiers, bool double_click) {
  Node* element = hit_test(d, x, y);
  update_hover(d, element, x, y, modifiers);
  if (d->destroyed) return;
  hide_tooltip(d);
  d->tooltip_owner = nullptr;
  if (button == PRIMARY && (resize_begin(d, x, y) || (element && scrollbar_press(element, x, y)))) {
    d->pressed = nullptr;
    return;
  }
  d->pressed = element;
  d->pressed_button = static_cast<std::uint32_t>(button);
  d->press_was_double = double_click ? 1 : 0;
  if (button == PRIMARY && element) set_state_flag(element, STATE_ACTIVE, true, true);
  if (element && is_enabled(element) &&
      fire_pointer_event(EVENT_MOUSEDOWN, element, x, y, button, modifiers)) {
    refresh_handle_hover(d, x, y);
    return;
  }
  if (d->destroyed) return;
  if (button == SECONDARY && element && is_text_control(element) && is_enabled(element)) {
    set_focus(d, element);
    if (d->destroyed) return;
    close_select_popup(d);
    if (!has_selection(element)) place_caret(element, x, y, false, 1);
    end_drag(element);
  } else if (button == PRIMARY) {
    primary_press(d, element, x, y, modifiers, double_click);
  }
  refresh_handle_hover(d, x, y);
}

// The nearest element among the pressed one and its ancestors that holds the released one.
Node* click_target(Node* pressed, Node* released) {
  for (Node* n = pressed; n && n->kind == NODE_ELEMENT; n = n->parent) {
    if (is_ancestor_or_self(n, released)) return n;
  }
  return nullptr;
}

void release(Document* d, std::int32_t button, float x, float y, std::int32_t modifiers) {
  Node* element = hit_test(d, x, y);
  update_hover(d, element, x, y, modifiers);
  if (d->destroyed) return;
  Node* pressed = d->pressed;
  if (button == PRIMARY) {
    if (d->resize_drag) resize_end(d);
    d->scrollbar_drag = nullptr;
    selection_end_drag(d);
    if (pressed) end_drag(pressed);
    if (pressed) set_state_flag(pressed, STATE_ACTIVE, false, true);
  }
  Node* up_target = element ? element : pressed;
  if (up_target && is_enabled(up_target)) fire_pointer_event(EVENT_MOUSEUP, up_target, x, y, button, modifiers);
  pressed = d->destroyed ? nullptr : d->pressed;  // a listener may have removed it
  if (button == SECONDARY && pressed && is_enabled(pressed)) {
    if (!fire_pointer_event(EVENT_CONTEXTMENU, pressed, x, y, SECONDARY, modifiers) && !d->destroyed && d->pressed) {
      std::uint8_t kind = 0;
      if (is_text_control(d->pressed)) {
        kind = 1;
      } else if (point_in_selection(d, x, y)) {
        kind = 2;
      }
      d->context_menu = kind ? ContextMenuRequest{kind, d->pressed, x, y} : ContextMenuRequest{};
    }
  }
  pressed = d->destroyed ? nullptr : d->pressed;
  if (pressed && element && static_cast<std::uint32_t>(button) == d->pressed_button && button == PRIMARY) {
    Node* target = click_target(pressed, element);
    if (target && is_enabled(target)) {
      const bool was_double = d->press_was_double != 0;
      const bool prevented = fire_pointer_event(EVENT_CLICK, target, x, y, PRIMARY, modifiers);
      if (was_double && !d->destroyed) fire_pointer_event(EVENT_DBLCLICK, target, x, y, PRIMARY, modifiers);
      if (!prevented && !d->destroyed) click_default(d, target);
    }
  }
  if (d->destroyed) return;
  d->pressed = nullptr;
  d->press_was_double = 0;
  refresh_handle_hover(d, x, y);
}

}  // namespace

void input_pointer_button(Document* d, std::int32_t button, bool down, float x, float y, std::int32_t modifiers,
                          bool double_click) {
  if (!d) return;
  DispatchScope scope(d);
  if (down) {
    press(d, button, x, y, modifiers, double_click);
  } else {
    release(d, button, x, y, modifiers);
  }
}

void input_pointer_move(Document* d, float x, float y, std::int32_t modifiers) {
  if (!d) return;
  DispatchScope scope(d);
  d->last_pointer_x = x;
  d->last_pointer_y = y;
  d->pointer_inside = 1;
  Node* element = hit_test(d, x, y);
  update_hover(d, element, x, y, modifiers);
  if (d->destroyed) return;
  update_tooltip_target(d, d->hovered);
  if (d->resize_drag) {
    resize_move(d, x);
  } else if (d->selecting) {
    selection_drag(d, x, y);
  } else if (d->scrollbar_drag) {
    scrollbar_drag(d, x, y);
  } else if (d->pressed && d->pressed->edit && d->pressed->edit->drag_selecting) {
    drag_caret(d->pressed, x, y);
  }
  Node* target = element ? element : d->pressed;
  if (target && is_enabled(target)) fire_pointer_event(EVENT_MOUSEMOVE, target, x, y, 0, modifiers);
  refresh_handle_hover(d, x, y);
}

void input_pointer_leave(Document* d) {
  if (!d) return;
  DispatchScope scope(d);
  d->pointer_inside = 0;
  update_hover(d, nullptr, -1, -1, 0);
  if (d->destroyed) return;
  if (d->scrollbar_hover) node_invalidate(d->scrollbar_hover, DIRTY_PAINT);
  d->scrollbar_hover = nullptr;
  d->scrollbar_hover_bar = 0;
  hide_tooltip(d);
  d->tooltip_owner = nullptr;
}

}  // namespace tui
