// Scroll containers (geometry, clamping, scrollbar presses and drags, wheel targets, scrolling
// into view), the stacking order that painting and hit testing share, hit testing, and column
// resize handles ("data-resize").
#pragma once

#include <cstdint>

#include "dom/document.hpp"
#include "layout/scroll_extent.hpp"

namespace tui {

inline constexpr float PAGE_FRACTION = 0.9f;
inline constexpr float RESIZE_HANDLE_HALF = 4;
inline constexpr float MIN_COLUMN_WIDTH = 16;
inline constexpr int MAX_POSITIONED = 512;

struct PositionedEntry {
  Node* element;
  float x, y;  // the positions of the static ancestors between it and the stacking context
};

// Snapping of a textarea's scroll y to its lines; downward rounds y down to a line start, upward up.
enum SnapMode : std::uint8_t { SNAP_NEAREST = 0, SNAP_DOWNWARD = 1, SNAP_UPWARD = 2 };
float snap_scroll_y(const Node* node, float y, float range_y, SnapMode mode);
// True when the position changed (and a scroll event went out).
bool scroll_to(Node* node, float x, float y);
// Which track of a scroll container's bars a point is over; the values are those of the
// document's scrollbar_hover_bar.
enum ScrollbarPart : std::uint8_t { SCROLLBAR_NONE = 0, SCROLLBAR_VERTICAL = 1, SCROLLBAR_HORIZONTAL = 2 };
ScrollbarPart scrollbar_hit(const Node* node, float x, float y, ScrollGeometry* geometry, float* local_x, float* local_y);
// True when the press landed on one of the node's scrollbars, which then take it.
bool scrollbar_press(Node* node, float x, float y);
void scrollbar_drag(Document* document, float x, float y);
void scrollbar_hover(Document* document, Node* under, float x, float y);
Node* wheel_target(Node* node, float dx, float dy);
void scroll_into_view(Node* node);

int creates_stacking_context(const Node* node);
std::uint32_t collect_positioned_by_z(Node* element, float x, float y, PositionedEntry* entries,
                                      std::uint32_t capacity);
Node* element_at_point(Document* document, float x, float y);

Node* resize_handle_at(Document* document, float x, float y, std::int32_t* index);
// True when the point is on a resize handle, which starts a drag.
bool resize_begin(Document* document, float x, float y);
void resize_move(Document* document, float x);
void resize_end(Document* document);

}  // namespace tui
