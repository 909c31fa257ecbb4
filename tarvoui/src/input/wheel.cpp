// The wheel: a "wheel" event, then the nearest container that can still scroll that way.
#include <cmath>

#include "dom/dom.hpp"
#include "dom/tags.hpp"
#include "events/event.hpp"
#include "forms/forms.hpp"
#include "input/input.hpp"
#include "input/input_internal.hpp"
#include "layout/layout.hpp"
#include "scroll/scroll.hpp"

namespace tui {
namespace {

// Fires a wheel event at the element under the pointer and, unless a listener prevents it, scrolls
// the container wheel_target picks. Shift turns the movement sideways. Afterwards the pointer
// position is stored and hover refreshed, because other content may now lie under it.
constexpr float NOTCH_PX = 100;

// A textarea that snaps to its lines scrolls by whole lines, at least one.
float snapped_amount(const Node* n, float dy) {
  // Other elements, and textareas without snapping, keep the exact distance.
  if (n->tag_id != TAG_TEXTAREA || !n->computed_style || !n->computed_style->paint.scroll_snap || dy == 0) return dy;
  const float line = used_line_height(n->computed_style);
  if (!(line > 0)) return dy;
  // With 18 px lines, 100 px is 5.56 lines, rounded to 6, so 108 px; with 300 px lines the minimum
  // of one line applies.
  const float lines = std::fmax(1.0f, std::round(std::fabs(dy) / line));
  return std::copysign(lines * line, dy);
}

}  // namespace

void input_wheel(Document* document, float x, float y, float notches, std::int32_t modifiers) {
  if (!document) return;
  DispatchScope scope(document);
  Node* element = hit_test(document, x, y);
  if (!element) return;
  Event event{};
  event.type = EVENT_WHEEL;
  event.target = element;
  event.payload.pointer = PointerPayload{x, y, 0, notches, modifiers};
  if (!dispatch_event(&event) && !document->destroyed) {
    // Positive notches scroll towards the start: 1 notch gives -100.
    const float amount = -notches * NOTCH_PX;
    const float dx = (modifiers & MOD_SHIFT) ? amount : 0;
    const float dy = (modifiers & MOD_SHIFT) ? 0 : amount;
    if (Node* target = wheel_target(element, dx, dy)) {
      // The select popup takes raw notches through its own function, not a pixel offset.
      if (target == document->popup) {
        popup_wheel(document, notches);
      } else {
        scroll_to(target, target->scroll_x + dx, target->scroll_y + snapped_amount(target, dy));
      }
    }
  }
  if (document->destroyed) return;
  document->last_pointer_x = x;
  document->last_pointer_y = y;
  document->pointer_inside = 1;
  refresh_hover(document, modifiers);
}

}  // namespace tui
