// Scroll containers (geometry, clamping, scrollbar presses and drags, wheel targets, scrolling
// into view), the stacking order that painting and hit testing share, hit testing, and column
// resize handles ("data-resize").
#pragma once

#include <cstdint>

#include "dom/document.hpp"

namespace tui {

inline constexpr float BAR_THICKNESS = 10;
inline constexpr float THUMB_THICKNESS = 6;
inline constexpr float THUMB_INSET = 2;
inline constexpr float THUMB_MIN_LENGTH = 20;
inline constexpr float TRACK_PADDING = 2;
inline constexpr float PAGE_FRACTION = 0.9f;
inline constexpr float RESIZE_HANDLE_HALF = 4;
inline constexpr float MIN_COLUMN_WIDTH = 16;
inline constexpr int MAX_POSITIONED = 512;

// All in the element's border-box coordinates.
struct ScrollGeometry {
  float range_x, range_y;
  float viewport_width, viewport_height;
  float content_width, content_height;
  float origin_x, origin_y;
  float vthumb_x, vthumb_y, vthumb_width, vthumb_height;
  float hthumb_x, hthumb_y, hthumb_width, hthumb_height;
  float vtrack_x, vtrack_y, vtrack_width, vtrack_height;
  float htrack_x, htrack_y, htrack_width, htrack_height;
};

struct PositionedEntry {
  Node* element;
  float x, y;  // the positions of the static ancestors between it and the stacking context
};

int is_scroll_container(const Node* node);
// 1 when the element can scroll on some axis; zeroed when it has no box or does not scroll.
int scrollbar_geometry(const Node* node, ScrollGeometry* out);
void scroll_clamp(Node* node);
// Snapping of a textarea's scroll y to its lines: mode 0 nearest, 1 downward, 2 upward.
float snap_scroll_y(const Node* node, float y, float range_y, int mode);
int scroll_to(Node* node, float x, float y);
// 0 none, 1 vertical track, 2 horizontal track.
int scrollbar_hit(const Node* node, float x, float y, ScrollGeometry* geometry, float* local_x, float* local_y);
int scrollbar_press(Node* node, float x, float y);
void scrollbar_drag(Document* document, float x, float y);
void scrollbar_hover(Document* document, Node* under, float x, float y);
Node* wheel_target(Node* node, float dx, float dy);
void scroll_into_view(Node* node);

int creates_stacking_context(const Node* node);
std::uint32_t collect_positioned_by_z(Node* element, float x, float y, PositionedEntry* entries,
                                      std::uint32_t capacity);
Node* element_at_point(Document* document, float x, float y);

Node* resize_handle_at(Document* document, float x, float y, std::int32_t* index);
int resize_begin(Document* document, float x, float y);
void resize_move(Document* document, float x);
void resize_end(Document* document);

}  // namespace tui
