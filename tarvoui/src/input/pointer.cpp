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

// Turns pointer input into hover, focus, caret, selection, drags and clicks. A press stores the
// element and button in the document, moves continue whichever drag is under way, and the release
// ends the drags and compares the pressed element with the released one to decide on a click or
// context menu. Listeners can destroy the document or remove nodes, so the steps check destroyed
// and read document->pressed again between events.
constexpr std::int32_t PRIMARY = 0;
constexpr std::int32_t SECONDARY = 2;

// Climbs from the hit element; a null result is handed to set_focus as it is.
Node* nearest_focusable(Node* n) {
  for (; n && n->kind == NODE_ELEMENT; n = n->parent) {
    if (focusable(n)) return n;
  }
  return nullptr;
}

// Checks destroyed itself, so callers can use it straight after firing an event.
void refresh_handle_hover(Document* document, float x, float y) {
  if (!document->destroyed) scrollbar_hover(document, document->hovered, x, y);
}

// The default action of a primary press, skipped when a mousedown listener prevents it. Focus
// moves first, since the popup and caret steps compare against the new focus.
void primary_press(Document* document, Node* element, float x, float y, std::int32_t modifiers, bool double_click) {
  if (document->popup && is_ancestor_or_self(document->popup, element)) return;  // the release chooses
  // Noted before anything can close the popup, so pressing a select whose popup is open closes it
  // instead of opening it again.
  const bool had_popup = document->popup != nullptr;
  Node* target = nearest_focusable(element);
  set_focus(document, target);
  if (document->destroyed) return;
  close_select_popup(document);
  // The comparison with focused matters because a focus listener may have sent the focus
  // elsewhere.
  if (target && target == document->focused && target->control_kind == CONTROL_SELECT && !had_popup) {
    open_select_popup(document, target);
  }
  // The edited control handles the press itself, so no document selection starts.
  if (element && element == editing_focus(document)) {
    place_caret(element, x, y, (modifiers & MOD_SHIFT) != 0, double_click ? 2 : 1);
    return;
  }
  // A text control that is not being edited, such as a disabled one, does not start a document
  // selection either.
  if (element && is_text_control(element)) return;
  if (modifiers & MOD_SHIFT) {
    selection_extend(document, x, y);
  } else {
    selection_start(document, x, y);
  }
}

void press(Document* document, std::int32_t button, float x, float y, std::int32_t modifiers, bool double_click) {
  Node* element = hit_test(document, x, y);
  update_hover(document, element, x, y, modifiers);
  if (document->destroyed) return;
  hide_tooltip(document);
  // With the owner forgotten, the next move over the same title counts as a new target and starts
  // the delay again.
  document->tooltip_owner = nullptr;
  // A resize handle is tried before a scrollbar. Either one consumes the press: no mousedown
  // fires, and the null pressed element keeps the release from making a click.
  if (button == PRIMARY && (resize_begin(document, x, y) || (element && scrollbar_press(element, x, y)))) {
    document->pressed = nullptr;
    return;
  }
  // Stored before mousedown fires, so a prevented mousedown can still lead to a click on release.
  document->pressed = element;
  document->pressed_button = static_cast<std::uint32_t>(button);
  document->press_was_double = double_click ? 1 : 0;
  if (button == PRIMARY && element) set_state_flag(element, STATE_ACTIVE, true, true);
  // A disabled element gets no event, yet the default actions below still run for it.
  if (element && is_enabled(element) &&
      fire_pointer_event(EVENT_MOUSEDOWN, element, x, y, button, modifiers)) {
    refresh_handle_hover(document, x, y);
    return;
  }
  if (document->destroyed) return;
  if (button == SECONDARY && element && is_text_control(element) && is_enabled(element)) {
    // The menu's edit commands act on the focused control, and take_context_menu_request refuses a
    // request for any other element.
    set_focus(document, element);
    if (document->destroyed) return;
    close_select_popup(document);
    // An existing selection is kept so that cut and copy have something to work on.
    if (!has_selection(element)) place_caret(element, x, y, false, 1);
    // The release ends drags for the primary button only, so a caret drag must not stay open here.
    end_drag(element);
  } else if (button == PRIMARY) {
    primary_press(document, element, x, y, modifiers, double_click);
  }
  refresh_handle_hover(document, x, y);
}

// The nearest element among the pressed one and its ancestors that holds the released one.
Node* click_target(Node* pressed, Node* released) {
  // Press on a label in a button and release on an icon in the same button: the label does not
  // hold the icon but the button does, so the button is the target.
  for (Node* n = pressed; n && n->kind == NODE_ELEMENT; n = n->parent) {
    if (is_ancestor_or_self(n, released)) return n;
  }
  return nullptr;
}

void release(Document* document, std::int32_t button, float x, float y, std::int32_t modifiers) {
  Node* element = hit_test(document, x, y);
  update_hover(document, element, x, y, modifiers);
  if (document->destroyed) return;
  Node* pressed = document->pressed;
  // Drags and the active state end before mouseup fires, so its listeners see the finished state.
  if (button == PRIMARY) {
    if (document->resize_drag) resize_end(document);
    document->scrollbar_drag = nullptr;
    selection_end_drag(document);
    if (pressed) end_drag(pressed);
    if (pressed) set_state_flag(pressed, STATE_ACTIVE, false, true);
  }
  // A release outside every element still reports to the pressed one.
  Node* up_target = element ? element : pressed;
  if (up_target && is_enabled(up_target)) fire_pointer_event(EVENT_MOUSEUP, up_target, x, y, button, modifiers);
  pressed = document->destroyed ? nullptr : document->pressed;  // a listener may have removed it
  if (button == SECONDARY && pressed && is_enabled(pressed)) {
    // The event goes to the pressed element, not to the one under the release. A request is
    // recorded only if no listener prevents the event and the pressed element is still there.
    if (!fire_pointer_event(EVENT_CONTEXTMENU, pressed, x, y, SECONDARY, modifiers) && !document->destroyed && document->pressed) {
      std::uint8_t kind = 0;
      if (is_text_control(document->pressed)) {
        kind = 1;
      } else if (point_in_selection(document, x, y)) {
        kind = 2;
      }
      // Kind 0 stores an empty request, which also drops an earlier one nobody took.
      document->context_menu = kind ? ContextMenuRequest{kind, document->pressed, x, y} : ContextMenuRequest{};
    }
  }
  pressed = document->destroyed ? nullptr : document->pressed;
  // A click needs the primary button for both press and release, and an element at both ends.
  if (pressed && element && static_cast<std::uint32_t>(button) == document->pressed_button && button == PRIMARY) {
    Node* target = click_target(pressed, element);
    if (target && is_enabled(target)) {
      const bool was_double = document->press_was_double != 0;
      const bool prevented = fire_pointer_event(EVENT_CLICK, target, x, y, PRIMARY, modifiers);
      // The second event fires even when click was prevented; only the default action depends on
      // that.
      if (was_double && !document->destroyed) fire_pointer_event(EVENT_DBLCLICK, target, x, y, PRIMARY, modifiers);
      if (!prevented && !document->destroyed) click_default(document, target);
    }
  }
  if (document->destroyed) return;
  // Cleared last, because the click and context-menu steps above read it.
  document->pressed = nullptr;
  document->press_was_double = 0;
  refresh_handle_hover(document, x, y);
}

}  // namespace

void input_pointer_button(Document* document, std::int32_t button, bool down, float x, float y, std::int32_t modifiers,
                          bool double_click) {
  if (!document) return;
  DispatchScope scope(document);
  if (down) {
    press(document, button, x, y, modifiers, double_click);
  } else {
    release(document, button, x, y, modifiers);
  }
}

void input_pointer_move(Document* document, float x, float y, std::int32_t modifiers) {
  if (!document) return;
  DispatchScope scope(document);
  // Kept for work done between moves, such as placing the tooltip and choosing the cursor.
  document->last_pointer_x = x;
  document->last_pointer_y = y;
  document->pointer_inside = 1;
  Node* element = hit_test(document, x, y);
  update_hover(document, element, x, y, modifiers);
  if (document->destroyed) return;
  update_tooltip_target(document, document->hovered);
  // At most one drag follows a move; the first match in this order wins.
  if (document->resize_drag) {
    resize_move(document, x);
  } else if (document->selecting) {
    selection_drag(document, x, y);
  } else if (document->scrollbar_drag) {
    scrollbar_drag(document, x, y);
  } else if (document->pressed && document->pressed->edit && document->pressed->edit->drag_selecting) {
    drag_caret(document->pressed, x, y);
  }
  // Off every element, the pressed one keeps receiving moves, so a drag made by listeners can
  // continue.
  Node* target = element ? element : document->pressed;
  if (target && is_enabled(target)) fire_pointer_event(EVENT_MOUSEMOVE, target, x, y, 0, modifiers);
  refresh_handle_hover(document, x, y);
}

void input_pointer_leave(Document* document) {
  if (!document) return;
  DispatchScope scope(document);
  document->pointer_inside = 0;
  update_hover(document, nullptr, -1, -1, 0);
  if (document->destroyed) return;
  // The repaint is requested while the node is still known; the next line forgets it.
  if (document->scrollbar_hover) node_invalidate(document->scrollbar_hover, DIRTY_PAINT);
  document->scrollbar_hover = nullptr;
  document->scrollbar_hover_bar = 0;
  hide_tooltip(document);
  document->tooltip_owner = nullptr;
}

}  // namespace tui
