// What the view asks of the document besides events: the context-menu request, the cursor,
// the caret for the input method, composition, and the window's focus and activation.
#include <cstring>

#include "dom/dom.hpp"
#include "edit_state/edit_state.hpp"
#include "editing/editing.hpp"
#include "events/event.hpp"
#include "forms/forms.hpp"
#include "input/input.hpp"
#include "input/input_internal.hpp"
#include "layout/layout.hpp"
#include "scroll/scroll.hpp"
#include "selection/selection.hpp"

namespace tui {

int take_context_menu_request(Document* d, float* x, float* y, std::uint8_t flags[8]) {
  if (!d || d->context_menu.kind == 0) return 0;
  const ContextMenuRequest request = d->context_menu;
  d->context_menu = ContextMenuRequest{};
  std::memset(flags, 0, 8);
  *x = request.x;
  *y = request.y;
  if (request.kind == 1) {
    if (!request.element || request.element != d->focused) return 0;
    DispatchScope scope(d);
    edit_commands_enabled(request.element, flags);
    flags[7] = 0;
  } else if (request.kind == 2) {
    if (selection_is_empty(d)) return 0;
    flags[3] = 1;
  }
  for (int i = 1; i < 8; ++i) {
    if (flags[i]) return 1;
  }
  return 0;
}

std::uint8_t cursor_at_pointer(Document* d) {
  if (!d || d->scrollbar_drag) return KW_DEFAULT;
  std::int32_t index = 0;
  if (d->resize_drag || (d->pointer_inside && resize_handle_at(d, d->last_pointer_x, d->last_pointer_y, &index))) {
    return KW_COL_RESIZE;
  }
  if (d->hovered && d->scrollbar_hover == d->hovered && d->scrollbar_hover_bar) return KW_DEFAULT;
  for (const Node* n = d->hovered; n && n->kind == NODE_ELEMENT; n = n->parent) {
    if (!n->computed_style) continue;
    const std::uint8_t cursor = n->computed_style->paint.cursor;
    if (cursor != KW_AUTO) return cursor;
    if (is_text_control(n)) return KW_TEXT;
  }
  if (d->hovered && point_on_selectable_text(d->hovered, d->last_pointer_x, d->last_pointer_y)) return KW_TEXT;
  return KW_DEFAULT;
}

int focus_is_editable(const Document* d) {
  const Node* f = d ? d->focused : nullptr;
  return f && is_text_control(f) && is_enabled(f) && !is_read_only(f) ? 1 : 0;
}

int focus_caret_rect(Document* d, tui_rect* out) {
  if (!focus_is_editable(d)) return 0;
  return input_caret_rect(d->focused, out) ? 1 : 0;
}

void input_composition_update(Document* d, const char* text, std::size_t length, std::int32_t cursor) {
  if (!focus_is_editable(d) || (!text && length) || length >= UINT32_MAX) return;
  DispatchScope scope(d);
  composition_update(d->focused, text ? text : "", static_cast<std::uint32_t>(length), cursor);
}

void input_composition_commit(Document* d, const char* text, std::size_t length) {
  if (!focus_is_editable(d) || (!text && length) || length >= UINT32_MAX) return;
  DispatchScope scope(d);
  composition_commit(d->focused, text ? text : "", static_cast<std::uint32_t>(length));
}

void input_composition_cancel(Document* d) {
  if (!focus_is_editable(d)) return;
  DispatchScope scope(d);
  composition_cancel(d->focused);
}

void set_view_focused(Document* d, bool focused) {
  if (!d) return;
  d->view_unfocused = focused ? 0 : 1;
  if (focused) {
    d->caret_visible = 1;
    d->caret_restart = 1;
  }
  if (d->focused) node_invalidate(d->focused, DIRTY_PAINT);
}

void set_window_active(Document* d, bool active) {
  if (!d) return;
  const std::uint8_t inactive = active ? 0 : 1;
  if (d->window_inactive == inactive) return;
  d->window_inactive = inactive;
  apply_window_inactive_class(d);
  DispatchScope scope(d);
  if (inactive) {
    // Pop-ups and tooltips do not outlive the window's activation.
    close_select_popup(d);
    hide_tooltip(d);
  }
  if (d->html) fire_simple_event(active ? EVENT_ACTIVATE : EVENT_DEACTIVATE, d->html);
}

}  // namespace tui
