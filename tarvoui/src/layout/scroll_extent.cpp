// Scroll extent and offset clamping of scroll containers.
#include <cmath>

#include "dom/tags.hpp"
#include "layout/layout.hpp"
#include "layout/scroll_extent.hpp"

namespace tui {
namespace {

// Derives the scrollable area of a container from its finished box and keeps scroll offsets inside
// it. scrollbar_geometry computes viewport, content size, ranges, tracks and thumbs;
// scroll_x_limits turns the horizontal range into signed limits, and scroll_clamp applies both.
// Layout must have set the box sizes first, and the thumb positions also depend on the node's
// current offsets.
bool rtl_of(const Node* node) { return node->computed_style && node->computed_style->layout.direction == KW_RTL; }

float clampf(float value, float low, float high) { return value < low ? low : (value > high ? high : value); }

}  // namespace

int is_scroll_container(const Node* node) {
  if (!node || node->kind != NODE_ELEMENT) return 0;
  if (is_root_element(node)) return 1;
  const ComputedStyle* s = node->computed_style;
  return s && (s->layout.overflow == KW_AUTO || s->layout.overflow == KW_SCROLL) ? 1 : 0;
}

int scrollbar_geometry(const Node* node, ScrollGeometry* geometry) {
  *geometry = ScrollGeometry{};
  if (!node || !node->layout_box || !is_scroll_container(node)) return 0;
  const LayoutBox* b = node->layout_box;
  float cw = 0;
  float ch = 0;
  if (is_root_element(node)) {
    geometry->viewport_width = node->document->viewport_width;
    geometry->viewport_height = node->document->viewport_height;
    // The root scrolls against the window, so the origin steps back from its box to the window
    // corner, and the content includes its margins. With x 8, width 1000 and right margin 8 the
    // content is 1016; a window of 800 leaves a range of 216.
    geometry->origin_x = -b->x;
    geometry->origin_y = -b->y;
    cw = b->x + b->width + b->margin[1];
    ch = b->y + b->height + b->margin[2];
  } else {
    geometry->origin_x = b->border[3];
    geometry->origin_y = b->border[0];
    geometry->viewport_width = std::fmax(0.0f, b->width - b->border[1] - b->border[3]);
    geometry->viewport_height = std::fmax(0.0f, b->height - b->border[0] - b->border[2]);
    cw = b->content_width + b->padding[1] + b->padding[3];
    ch = b->content_height + b->padding[0] + b->padding[2];
  }
  // Content is never smaller than the viewport, so the ranges cannot be negative.
  geometry->content_width = std::fmax(cw, geometry->viewport_width);
  geometry->content_height = std::fmax(ch, geometry->viewport_height);
  geometry->range_x = geometry->content_width - geometry->viewport_width;
  geometry->range_y = geometry->content_height - geometry->viewport_height;
  // An overflow under half a pixel counts as none and gets no scrollbar.
  if (geometry->range_x < 0.5f) geometry->range_x = 0;
  if (geometry->range_y < 0.5f) geometry->range_y = 0;
  const bool rtl = rtl_of(node);
  if (geometry->range_y > 0) {
    geometry->vtrack_x = rtl ? geometry->origin_x : geometry->origin_x + geometry->viewport_width - BAR_THICKNESS;
    geometry->vtrack_y = geometry->origin_y;
    geometry->vtrack_width = BAR_THICKNESS;
    geometry->vtrack_height = geometry->viewport_height;
    // The thumb's travel leaves out the padding at both ends and the corner taken by the other
    // bar. For a viewport of 200, content of 800 and no horizontal bar, L is 196 and the thumb 49;
    // at scroll_y 300 of 600 it starts 75.5 below the origin.
    const float L = geometry->viewport_height - 2 * TRACK_PADDING - (geometry->range_x > 0 ? BAR_THICKNESS : 0.0f);
    const float len =
        std::fmin(L, std::fmax(THUMB_MIN_LENGTH, L * geometry->viewport_height / geometry->content_height));
    geometry->vthumb_x = geometry->vtrack_x + THUMB_INSET;
    geometry->vthumb_y = geometry->origin_y + TRACK_PADDING + (L - len) * node->scroll_y / geometry->range_y;
    geometry->vthumb_width = THUMB_THICKNESS;
    geometry->vthumb_height = len;
  }
  if (geometry->range_x > 0) {
    geometry->htrack_x = geometry->origin_x;
    geometry->htrack_y = geometry->origin_y + geometry->viewport_height - BAR_THICKNESS;
    geometry->htrack_width = geometry->viewport_width;
    geometry->htrack_height = BAR_THICKNESS;
    const float L = geometry->viewport_width - 2 * TRACK_PADDING - (geometry->range_y > 0 ? BAR_THICKNESS : 0.0f);
    const float len = std::fmin(L, std::fmax(THUMB_MIN_LENGTH, L * geometry->viewport_width / geometry->content_width));
    // Right-to-left offsets run from -range_x to 0; adding the range maps them to 0 up to range_x,
    // so the thumb still moves from left to right.
    const float s = rtl ? node->scroll_x + geometry->range_x : node->scroll_x;
    geometry->hthumb_x = geometry->origin_x + TRACK_PADDING + (rtl && geometry->range_y > 0 ? BAR_THICKNESS : 0.0f) +
                         (L - len) * s / geometry->range_x;
    geometry->hthumb_y = geometry->origin_y + geometry->viewport_height - 8;
    geometry->hthumb_width = len;
    geometry->hthumb_height = THUMB_THICKNESS;
  }
  return geometry->range_x > 0 || geometry->range_y > 0 ? 1 : 0;
}

void scroll_x_limits(const Node* node, const ScrollGeometry& geometry, float* low, float* high) {
  if (rtl_of(node)) {
    *low = -geometry.range_x;
    *high = 0;
  } else {
    *low = 0;
    *high = geometry.range_x;
  }
}

// Offsets of zero fit every range, so such nodes cost nothing. A node that no longer scrolls gets
// zeroed geometry, which brings its offsets back to 0.
void scroll_clamp(Node* node) {
  if (!node || (node->scroll_x == 0 && node->scroll_y == 0)) return;
  ScrollGeometry g;
  scrollbar_geometry(node, &g);
  float lo = 0;
  float hi = 0;
  scroll_x_limits(node, g, &lo, &hi);
  node->scroll_x = clampf(node->scroll_x, lo, hi);
  node->scroll_y = clampf(node->scroll_y, 0, g.range_y);
}

}  // namespace tui
