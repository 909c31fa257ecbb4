// Scroll extent and offset clamping of scroll containers.
#include <cmath>

#include "dom/tags.hpp"
#include "layout/layout.hpp"
#include "layout/scroll_extent.hpp"

namespace tui {
namespace {

bool rtl_of(const Node* n) { return n->computed_style && n->computed_style->layout.direction == KW_RTL; }

float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

int is_scroll_container(const Node* n) {
  if (!n || n->kind != NODE_ELEMENT) return 0;
  if (is_root_element(n)) return 1;
  const ComputedStyle* s = n->computed_style;
  return s && (s->layout.overflow == KW_AUTO || s->layout.overflow == KW_SCROLL) ? 1 : 0;
}

int scrollbar_geometry(const Node* n, ScrollGeometry* g) {
  *g = ScrollGeometry{};
  if (!n || !n->layout_box || !is_scroll_container(n)) return 0;
  const LayoutBox* b = n->layout_box;
  float cw = 0;
  float ch = 0;
  if (is_root_element(n)) {
    g->viewport_width = n->document->viewport_width;
    g->viewport_height = n->document->viewport_height;
    g->origin_x = -b->x;
    g->origin_y = -b->y;
    cw = b->x + b->width + b->margin[1];
    ch = b->y + b->height + b->margin[2];
  } else {
    g->origin_x = b->border[3];
    g->origin_y = b->border[0];
    g->viewport_width = std::fmax(0.0f, b->width - b->border[1] - b->border[3]);
    g->viewport_height = std::fmax(0.0f, b->height - b->border[0] - b->border[2]);
    cw = b->content_width + b->padding[1] + b->padding[3];
    ch = b->content_height + b->padding[0] + b->padding[2];
  }
  g->content_width = std::fmax(cw, g->viewport_width);
  g->content_height = std::fmax(ch, g->viewport_height);
  g->range_x = g->content_width - g->viewport_width;
  g->range_y = g->content_height - g->viewport_height;
  if (g->range_x < 0.5f) g->range_x = 0;
  if (g->range_y < 0.5f) g->range_y = 0;
  const bool rtl = rtl_of(n);
  if (g->range_y > 0) {
    g->vtrack_x = rtl ? g->origin_x : g->origin_x + g->viewport_width - BAR_THICKNESS;
    g->vtrack_y = g->origin_y;
    g->vtrack_width = BAR_THICKNESS;
    g->vtrack_height = g->viewport_height;
    const float L = g->viewport_height - 2 * TRACK_PADDING - (g->range_x > 0 ? BAR_THICKNESS : 0.0f);
    const float len = std::fmin(L, std::fmax(THUMB_MIN_LENGTH, L * g->viewport_height / g->content_height));
    g->vthumb_x = g->vtrack_x + THUMB_INSET;
    g->vthumb_y = g->origin_y + TRACK_PADDING + (L - len) * n->scroll_y / g->range_y;
    g->vthumb_width = THUMB_THICKNESS;
    g->vthumb_height = len;
  }
  if (g->range_x > 0) {
    g->htrack_x = g->origin_x;
    g->htrack_y = g->origin_y + g->viewport_height - BAR_THICKNESS;
    g->htrack_width = g->viewport_width;
    g->htrack_height = BAR_THICKNESS;
    const float L = g->viewport_width - 2 * TRACK_PADDING - (g->range_y > 0 ? BAR_THICKNESS : 0.0f);
    const float len = std::fmin(L, std::fmax(THUMB_MIN_LENGTH, L * g->viewport_width / g->content_width));
    const float s = rtl ? n->scroll_x + g->range_x : n->scroll_x;
    g->hthumb_x = g->origin_x + TRACK_PADDING + (rtl && g->range_y > 0 ? BAR_THICKNESS : 0.0f) +
                  (L - len) * s / g->range_x;
    g->hthumb_y = g->origin_y + g->viewport_height - 8;
    g->hthumb_width = len;
    g->hthumb_height = THUMB_THICKNESS;
  }
  return g->range_x > 0 || g->range_y > 0 ? 1 : 0;
}

void scroll_x_limits(const Node* n, const ScrollGeometry& g, float* lo, float* hi) {
  if (rtl_of(n)) {
    *lo = -g.range_x;
    *hi = 0;
  } else {
    *lo = 0;
    *hi = g.range_x;
  }
}

void scroll_clamp(Node* n) {
  if (!n || (n->scroll_x == 0 && n->scroll_y == 0)) return;
  ScrollGeometry g;
  scrollbar_geometry(n, &g);
  float lo = 0;
  float hi = 0;
  scroll_x_limits(n, g, &lo, &hi);
  n->scroll_x = clampf(n->scroll_x, lo, hi);
  n->scroll_y = clampf(n->scroll_y, 0, g.range_y);
}

}  // namespace tui
