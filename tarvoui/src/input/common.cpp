/*
 * Shared helpers for input handling: a scope object that brackets event dispatch, a point lookup
 * and a test for the focused editable control.
 */
#include "dom/dom.hpp"
#include "edit_state/edit_state.hpp"
#include "events/event.hpp"
#include "input/input_internal.hpp"
#include "layout/layout.hpp"
#include "scroll/scroll.hpp"

namespace tui {

DispatchScope::DispatchScope(Document* document) : document(document) { begin_dispatch(document); }
DispatchScope::~DispatchScope() { end_dispatch(document); }

Node* hit_test(Document* document, float x, float y) {
  // Layout runs first so the lookup uses current geometry.
  document_layout(document, document->viewport_width, document->viewport_height, &document->measurer);
  return element_at_point(document, x, y);
}

Node* editing_focus(Document* document) {
  Node* f = document->focused;
  return f && is_text_control(f) && is_enabled(f) ? f : nullptr;
}

}  // namespace tui
