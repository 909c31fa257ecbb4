// The hover chain: elements entered and left as the pointer moves.
#include "dom/dom.hpp"
#include "events/event.hpp"
#include "focus/focus.hpp"
#include "input/input.hpp"
#include "input/input_internal.hpp"
#include "memory/memory.hpp"
#include "scroll/scroll.hpp"

namespace tui {
namespace {

constexpr std::size_t MAX_ENTERED = 256;

void set_hover(Node* n, bool on) {
  const std::uint16_t before = n->state;
  n->state = on ? static_cast<std::uint16_t>(n->state | STATE_HOVER) : static_cast<std::uint16_t>(n->state & ~STATE_HOVER);
  // Restyling is requested only when the bit really changed.
  if (n->state != before) node_invalidate(n, DIRTY_STYLE);
}

}  // namespace

// Finds the difference between two ancestor chains with a temporary mark. Moving from a to its
// sibling b marks a and their shared ancestors; the walk up from b unmarks the ancestors and
// records b as entered, so only a is still marked and counts as left.
void update_hover(Document* document, Node* element, float x, float y, std::int32_t modifiers) {
  if (document->hovered == element) return;
  Node* old = document->hovered;
  // Stored before any listener runs, so listeners already see the new target.
  document->hovered = element;
  for (Node* n = old; n && n->kind == NODE_ELEMENT; n = n->parent) {
    n->state |= STATE_HOVER_MARK;
    set_hover(n, false);
  }
  Node* entered[MAX_ENTERED];
  std::size_t entered_count = 0;
  for (Node* n = element; n && n->kind == NODE_ELEMENT; n = n->parent) {
    set_hover(n, true);
    if (n->state & STATE_HOVER_MARK) {
      n->state &= static_cast<std::uint16_t>(~STATE_HOVER_MARK);
    } else if (entered_count < MAX_ENTERED) {
      entered[entered_count++] = n;
    }
  }
  // The old chain's still-marked elements were left; listeners may remove nodes, but the
  // dispatch bracket of the entry point keeps them alive until the step ends.
  Node* left[MAX_ENTERED];
  std::size_t left_count = 0;
  for (Node* n = old; n && n->kind == NODE_ELEMENT; n = n->parent) {
    if (!(n->state & STATE_HOVER_MARK)) continue;
    n->state &= static_cast<std::uint16_t>(~STATE_HOVER_MARK);
    // Marks are cleared even beyond the limit, so none survives into the next move.
    if (left_count < MAX_ENTERED) left[left_count++] = n;
  }
  // Leave events run from the innermost element outwards, enter events from the outermost inwards.
  // Both loops stop once a listener destroys the document.
  for (std::size_t i = 0; i < left_count && !document->destroyed; ++i) {
    fire_pointer_event(EVENT_MOUSELEAVE, left[i], x, y, 0, modifiers);
  }
  for (std::size_t i = entered_count; i-- > 0 && !document->destroyed;) {
    fire_pointer_event(EVENT_MOUSEENTER, entered[i], x, y, 0, modifiers);
  }
}

// Repeats the hit test at the last pointer position, for when content may have changed under a
// still pointer.
void refresh_hover(Document* document, std::int32_t modifiers) {
  if (!document->pointer_inside) return;
  const float x = document->last_pointer_x;
  const float y = document->last_pointer_y;
  Node* under = hit_test(document, x, y);
  update_hover(document, under, x, y, modifiers);
  // Listeners run by update_hover may have destroyed the document.
  if (document->destroyed) return;
  update_tooltip_target(document, document->hovered);
  scrollbar_hover(document, document->hovered, x, y);
}

}  // namespace tui
