#include "dom/dom.hpp"
#include "edit_state/edit_state.hpp"
#include "events/event.hpp"
#include "input/input_internal.hpp"
#include "layout/layout.hpp"
#include "scroll/scroll.hpp"

namespace tui {

DispatchScope::DispatchScope(Document* d) : document(d) { begin_dispatch(d); }
DispatchScope::~DispatchScope() { end_dispatch(document); }

Node* hit_test(Document* d, float x, float y) {
  document_layout(d, d->viewport_width, d->viewport_height, &d->measurer);
  return element_at_point(d, x, y);
}

Node* editing_focus(Document* d) {
  Node* f = d->focused;
  return f && is_text_control(f) && is_enabled(f) ? f : nullptr;
}

}  // namespace tui
