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

// Hands the document's state to the view and passes composition, focus and activation the other
// way. A context-menu request is taken once: it is copied and cleared, then checked against the
// present focus or selection, which may have changed since the release. Flags 1 to 7 match the
// edit commands, and the result is 1 only if one of them is set; redo, flag 7, is kept off, and
// plain selected text offers just copy, flag 3. The cursor is derived from the drag and hover
// state, and composition reaches only an editable focus.
int take_context_menu_request(Document* document, float* x, float* y, std::uint8_t flags[8]) {
  if (!document || document->context_menu.kind == 0) return 0;
  const ContextMenuRequest request = document->context_menu;
  document->context_menu = ContextMenuRequest{};
  std::memset(flags, 0, 8);
  *x = request.x;
  *y = request.y;
  if (request.kind == 1) {
    if (!request.element || request.element != document->focused) return 0;
    DispatchScope scope(document);
    edit_commands_enabled(request.element, flags);
    flags[7] = 0;
  } else if (request.kind == 2) {
    if (selection_is_empty(document)) return 0;
    flags[3] = 1;
  }
  for (int i = 1; i < 8; ++i) {
    if (flags[i]) return 1;
  }
  return 0;
}

// The order sets the priority: a running drag first, then handles and scrollbars, then styles,
// then text under the pointer.
std::uint8_t cursor_at_pointer(Document* document) {
  if (!document || document->scrollbar_drag) return KW_DEFAULT;
  std::int32_t index = 0;
  // A running resize keeps its cursor even when the pointer slips off the handle.
  if (document->resize_drag || (document->pointer_inside && resize_handle_at(document, document->last_pointer_x, document->last_pointer_y, &index))) {
    return KW_COL_RESIZE;
  }
  if (document->hovered && document->scrollbar_hover == document->hovered && document->scrollbar_hover_bar) return KW_DEFAULT;
  // The nearest element with a cursor other than auto wins, so a style set on a text control beats
  // the text cursor.
  for (const Node* n = document->hovered; n && n->kind == NODE_ELEMENT; n = n->parent) {
    if (!n->computed_style) continue;
    const std::uint8_t cursor = n->computed_style->paint.cursor;
    if (cursor != KW_AUTO) return cursor;
    if (is_text_control(n)) return KW_TEXT;
  }
  // Reached only when no element in the chain decided the cursor.
  if (document->hovered && point_on_selectable_text(document->hovered, document->last_pointer_x, document->last_pointer_y)) return KW_TEXT;
  return KW_DEFAULT;
}

// A read-only control can hold the focus but does not count here, so it gets no caret rectangle
// and no composition.
int focus_is_editable(const Document* document) {
  const Node* f = document ? document->focused : nullptr;
  return f && is_text_control(f) && is_enabled(f) && !is_read_only(f) ? 1 : 0;
}

int focus_caret_rect(Document* document, tui_rect* out) {
  if (!focus_is_editable(document)) return 0;
  return input_caret_rect(document->focused, out) ? 1 : 0;
}

void input_composition_update(Document* document, const char* text, std::size_t length, std::int32_t cursor) {
  // Null text is accepted only with length 0. The length limit protects the cast below, where
  // 4294967296 would turn into 0.
  if (!focus_is_editable(document) || (!text && length) || length >= UINT32_MAX) return;
  DispatchScope scope(document);
  composition_update(document->focused, text ? text : "", static_cast<std::uint32_t>(length), cursor);
}

void input_composition_commit(Document* document, const char* text, std::size_t length) {
  if (!focus_is_editable(document) || (!text && length) || length >= UINT32_MAX) return;
  DispatchScope scope(document);
  composition_commit(document->focused, text ? text : "", static_cast<std::uint32_t>(length));
}

void input_composition_cancel(Document* document) {
  if (!focus_is_editable(document)) return;
  DispatchScope scope(document);
  composition_cancel(document->focused);
}

void set_view_focused(Document* document, bool focused) {
  if (!document) return;
  document->view_unfocused = focused ? 0 : 1;
  // The caret shows at once on return instead of waiting in the hidden half of a blink.
  if (focused) {
    document->caret_visible = 1;
    document->caret_restart = 1;
  }
  if (document->focused) node_invalidate(document->focused, DIRTY_PAINT);
}

void set_window_active(Document* document, bool active) {
  if (!document) return;
  const std::uint8_t inactive = active ? 0 : 1;
  // Repeated reports of the same state stop here, so listeners get one event per change.
  if (document->window_inactive == inactive) return;
  document->window_inactive = inactive;
  // The class is updated before the event fires, so listeners run after that change.
  apply_window_inactive_class(document);
  DispatchScope scope(document);
  if (inactive) {
    // Pop-ups and tooltips do not outlive the window's activation.
    close_select_popup(document);
    hide_tooltip(document);
  }
  if (document->html) fire_simple_event(active ? EVENT_ACTIVATE : EVENT_DEACTIVATE, document->html);
}

}  // namespace tui
