/*
 * Moves the keyboard focus and finds the next element for Tab. set_focus finishes with the old
 * element, including its text editing, before it starts on the new one, and checks between the
 * steps whether listeners have changed the focus or destroyed the document. The Tab search walks
 * the tree in document order through the parent and sibling links, after bringing the layout up to
 * date because tabbable depends on layout boxes.
 */
#include "focus/focus.hpp"

#include "dom/dom.hpp"
#include "dom/tags.hpp"
#include "edit_state/edit_state.hpp"
#include "editing/editing.hpp"
#include "events/event.hpp"
#include "layout/layout.hpp"
#include "scroll/scroll.hpp"

namespace tui {
namespace {

const Attribute* tabindex_of(const Node* n) { return find_attribute(n, n->document->names.tabindex); }

Node* walk_top(Document* document) { return document->body ? document->body : document->html; }

// Document order within top, without a stack.
Node* following(Node* n, Node* top) {
  if (n->first_child) return n->first_child;
  while (n != top && !n->next_sibling) n = n->parent;
  return n == top ? nullptr : n->next_sibling;
}

// The exact reverse of following: the deepest last descendant of the previous sibling, or else the
// parent. Nothing precedes top.
Node* preceding(Node* n, Node* top) {
  if (n == top) return nullptr;
  if (!n->prev_sibling) return n->parent == top ? top : n->parent;
  n = n->prev_sibling;
  while (n->last_child) n = n->last_child;
  return n;
}

Node* last_in(Node* top) {
  Node* n = top;
  while (n->last_child) n = n->last_child;
  return n;
}

}  // namespace

bool focusable(const Node* e) {
  if (!e || e->kind != NODE_ELEMENT || !is_enabled(e)) return false;
  switch (e->tag_id) {
    case TAG_A: return find_attribute(e, e->document->names.href) != nullptr || tabindex_of(e);
    case TAG_BUTTON:
    case TAG_INPUT:
    case TAG_SELECT:
    case TAG_TEXTAREA: return true;
    default: return tabindex_of(e) != nullptr;
  }
}

bool tabbable(const Node* e) {
  if (!focusable(e) || !e->layout_box) return false;
  const Attribute* t = tabindex_of(e);
  // Only the sign matters: "-1" takes an element out of the Tab order, while "5" does not move it
  // forward.
  return !(t && t->value_length > 0 && t->value[0] == '-');
}

void set_state_flag(Node* element, std::uint16_t flag, bool on, bool with_ancestors) {
  for (Node* n = element; n && n->kind == NODE_ELEMENT; n = n->parent) {
    const std::uint16_t before = n->state;
    n->state = on ? static_cast<std::uint16_t>(n->state | flag) : static_cast<std::uint16_t>(n->state & ~flag);
    // Restyles only when the flag really changed.
    if (n->state != before) node_invalidate(n, DIRTY_STYLE);
    if (!with_ancestors) break;
  }
}

void set_focus(Document* document, Node* element) {
  if (!document || document->focused == element) return;
  Node* old = document->focused;
  // Stored before any event fires, so a blur listener that moves the focus again is noticed by the
  // comparison below.
  document->focused = element;
  // Keeps both elements alive until the end, even if a listener removes them.
  begin_dispatch(document);
  if (old) {
    set_state_flag(old, STATE_FOCUS, false, false);
    // Ends editing first, so a pending change event comes before blur.
    if (is_text_control(old)) end_editing(old);
    if (!document->destroyed) fire_simple_event(EVENT_BLUR, old);
  }
  // A blur listener may have moved the focus on already.
  if (element && document->focused == element && !document->destroyed) {
    set_state_flag(element, STATE_FOCUS, true, false);
    if (is_text_control(element)) begin_editing(element);
    scroll_into_view(element);
    if (!document->destroyed) fire_simple_event(EVENT_FOCUS, element);
  }
  end_dispatch(document);
}

Node* next_tabbable(Document* document, Node* from, bool backwards) {
  Node* top = document ? walk_top(document) : nullptr;
  if (!top) return nullptr;
  document_layout(document, document->viewport_width, document->viewport_height, &document->measurer);
  const bool inside = from && is_ancestor_or_self(top, from);
  Node* start = inside ? (backwards ? preceding(from, top) : following(from, top)) : nullptr;
  // Without a starting element in the tree the search begins at the first node, or at the last
  // when going backwards.
  if (!inside) start = backwards ? last_in(top) : top;
  // Two passes: from the start to the end, then once more from the other end.
  for (int pass = 0; pass < 2; ++pass) {
    for (Node* n = start; n; n = backwards ? preceding(n, top) : following(n, top)) {
      if (tabbable(n)) return n;
      // The second pass has come full circle. The test follows the tabbable one, so a sole
      // tabbable element is returned as its own successor.
      if (n == from && pass == 1) return nullptr;
    }
    start = backwards ? last_in(top) : top;
  }
  return nullptr;
}

}  // namespace tui
