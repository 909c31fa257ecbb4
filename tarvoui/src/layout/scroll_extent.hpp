// The scroll extent of a scroll container as layout leaves it: viewport, content size, ranges
// and scrollbar parts, and the clamp that keeps offsets inside the ranges after a pass.
#pragma once

#include "dom/document.hpp"

namespace tui {

inline constexpr float BAR_THICKNESS = 10;
inline constexpr float THUMB_THICKNESS = 6;
inline constexpr float THUMB_INSET = 2;
inline constexpr float THUMB_MIN_LENGTH = 20;
inline constexpr float TRACK_PADDING = 2;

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

int is_scroll_container(const Node* node);
// 1 when the element can scroll on some axis; zeroed when it has no box or does not scroll.
int scrollbar_geometry(const Node* node, ScrollGeometry* out);
void scroll_clamp(Node* node);
// The allowed horizontal offsets: right-to-left containers scroll into negative offsets.
void scroll_x_limits(const Node* node, const ScrollGeometry& geometry, float* low, float* high);

}  // namespace tui
