// Scroll geometry of a scroll container and the operations that move its offsets.
#include <cmath>

#include "dom/tags.hpp"
#include "dom/dom.hpp"
#include "events/event.hpp"
#include "layout/layout.hpp"
#include "layout/layout.hpp"
#include "scroll/scroll.hpp"

namespace tui {
namespace {

bool rtl_of(const Node* node) { return node->computed_style && node->computed_style->layout.direction == KW_RTL; }

bool bars_hidden(const Node* node) { return node->computed_style && node->computed_style->paint.scrollbars_hidden; }

float clampf(float value, float lo, float hi) { return value < lo ? lo : (value > hi ? hi : value); }

// Local point relative to the element's border box.
void local_point(const Node* node, float x, float y, float* local_x, float* local_y) {
  const tui_rect r = node_viewport_rect(node);
  float ox = r.x;
  float oy = r.y;
  if (is_root_element(node)) {
    ox += node->scroll_x;
    oy += node->scroll_y;
  }
  *local_x = x - ox;
  *local_y = y - oy;
}

void close_unrelated_popup(Node* node) {
  Document* d = node->document;
  if (!d->popup || is_ancestor_or_self(d->popup, node)) return;
  // A scroll elsewhere closes the select pop-up: the list leaves the body with it.
  Node* popup = d->popup;
  d->popup = nullptr;
  d->popup_select = nullptr;
  remove_node(popup);
}

}  // namespace

float snap_scroll_y(const Node* node, float y, float range_y, SnapMode mode) {
  if (!node || node->tag_id != TAG_TEXTAREA || !node->computed_style || !node->computed_style->paint.scroll_snap)
    return y;
  const float step = used_line_height(node->computed_style);
  if (!(step > 0)) return y;
  float snapped = 0;
  if (mode == SNAP_NEAREST) {
    snapped = step * std::floor(y / step + 0.5f);
    if (snapped > range_y || range_y - y < std::fabs(y - snapped)) snapped = range_y;
  } else {
    const float k = mode == SNAP_DOWNWARD ? std::floor(y / step + 0.01f) : std::ceil(y / step - 0.01f);
    snapped = step * k;
    if (snapped > range_y) snapped = range_y;
  }
  return std::fmax(0.0f, snapped);
}

bool scroll_to(Node* node, float x, float y) {
  if (!node || !node->layout_box || !is_scroll_container(node)) return false;
  ScrollGeometry g;
  scrollbar_geometry(node, &g);
  float lo = 0;
  float hi = 0;
  scroll_x_limits(node, g, &lo, &hi);
  x = clampf(x, lo, hi);
  y = clampf(y, 0, g.range_y);
  y = snap_scroll_y(node, y, g.range_y, SNAP_NEAREST);
  if (x == node->scroll_x && y == node->scroll_y) return false;
  const float dx = x - node->scroll_x;
  const float dy = y - node->scroll_y;
  node->scroll_x = x;
  node->scroll_y = y;
  if (node->tag_id == TAG_TEXTAREA) {
    LayoutBox* b = node->layout_box;
    const std::uint8_t ws = node->computed_style->layout.white_space;
    const bool moves_x = ws == KW_PRE || ws == KW_NOWRAP;
    for (std::uint32_t i = 0; i < b->run_count; ++i) {
      b->runs[i].y -= dy;
      if (moves_x) b->runs[i].x -= dx;
    }
  }
  node_invalidate(node, DIRTY_PAINT);
  close_unrelated_popup(node);
  fire_simple_event(EVENT_SCROLL, node);
  return true;
}

ScrollbarPart scrollbar_hit(const Node* node, float x, float y, ScrollGeometry* geometry, float* local_x, float* local_y) {
  *geometry = ScrollGeometry{};
  *local_x = *local_y = 0;
  if (!node || !is_scroll_container(node) || bars_hidden(node) || !scrollbar_geometry(node, geometry)) return SCROLLBAR_NONE;
  local_point(node, x, y, local_x, local_y);
  auto inside = [&](float tx, float ty, float tw, float th) {
    return *local_x >= tx && *local_y >= ty && *local_x < tx + tw && *local_y < ty + th;
  };
  if (geometry->range_y > 0 &&
      inside(geometry->vtrack_x, geometry->vtrack_y, geometry->vtrack_width, geometry->vtrack_height))
    return SCROLLBAR_VERTICAL;
  if (geometry->range_x > 0 &&
      inside(geometry->htrack_x, geometry->htrack_y, geometry->htrack_width, geometry->htrack_height))
    return SCROLLBAR_HORIZONTAL;
  return SCROLLBAR_NONE;
}

bool scrollbar_press(Node* node, float x, float y) {
  ScrollGeometry g;
  float lx = 0;
  float ly = 0;
  const ScrollbarPart bar = scrollbar_hit(node, x, y, &g, &lx, &ly);
  if (bar == SCROLLBAR_NONE) return false;
  Document* d = node->document;
  if (bar == SCROLLBAR_VERTICAL) {
    if (ly >= g.vthumb_y && ly < g.vthumb_y + g.vthumb_height) {
      d->scrollbar_drag = node;
      d->scrollbar_drag_axis = 0;
      d->scrollbar_grab = ly - g.vthumb_y;
      return true;
    }
    const float step = PAGE_FRACTION * g.viewport_height;
    scroll_to(node, node->scroll_x, node->scroll_y + (ly < g.vthumb_y ? -step : step));
    return true;
  }
  if (lx >= g.hthumb_x && lx < g.hthumb_x + g.hthumb_width) {
    d->scrollbar_drag = node;
    d->scrollbar_drag_axis = 1;
    d->scrollbar_grab = lx - g.hthumb_x;
    return true;
  }
  const float step = PAGE_FRACTION * g.viewport_width;
  scroll_to(node, node->scroll_x + (lx < g.hthumb_x ? -step : step), node->scroll_y);
  return true;
}

void scrollbar_drag(Document* document, float x, float y) {
  Node* n = document->scrollbar_drag;
  if (!n) return;
  ScrollGeometry g;
  if (!scrollbar_geometry(n, &g)) return;
  const tui_rect r = node_viewport_rect(n);
  const bool rtl = rtl_of(n);
  if (document->scrollbar_drag_axis == 1) {
    const float track = g.viewport_width - 2 * TRACK_PADDING - (g.range_y > 0 ? BAR_THICKNESS : 0.0f);
    const float L = track - g.hthumb_width;
    const float shift = rtl && g.range_y > 0 ? BAR_THICKNESS : 0.0f;
    const float ratio = L > 0 ? (x - r.x - g.origin_x - shift - TRACK_PADDING - document->scrollbar_grab) / L : 0.0f;
    scroll_to(n, (rtl ? ratio - 1 : ratio) * g.range_x, n->scroll_y);
  } else {
    const float track = g.viewport_height - 2 * TRACK_PADDING - (g.range_x > 0 ? BAR_THICKNESS : 0.0f);
    const float L = track - g.vthumb_height;
    const float ratio = L > 0 ? (y - r.y - g.origin_y - TRACK_PADDING - document->scrollbar_grab) / L : 0.0f;
    scroll_to(n, n->scroll_x, ratio * g.range_y);
  }
}

void scrollbar_hover(Document* document, Node* under, float x, float y) {
  Node* element = nullptr;
  std::uint8_t bar = 0;
  if (document->scrollbar_drag) {
    element = document->scrollbar_drag;
    bar = static_cast<std::uint8_t>(document->scrollbar_drag_axis + 1);
  } else if (under) {
    ScrollGeometry g;
    float lx = 0;
    float ly = 0;
    bar = scrollbar_hit(under, x, y, &g, &lx, &ly);
    if (bar) element = under;
  }
  if (element == document->scrollbar_hover && bar == document->scrollbar_hover_bar) return;
  if (document->scrollbar_hover) node_invalidate(document->scrollbar_hover, DIRTY_PAINT);
  if (element) node_invalidate(element, DIRTY_PAINT);
  document->scrollbar_hover = element;
  document->scrollbar_hover_bar = bar;
}

Node* wheel_target(Node* node, float dx, float dy) {
  for (; node && node->kind != NODE_ROOT; node = node->parent) {
    if (!is_scroll_container(node)) continue;
    ScrollGeometry g;
    if (!scrollbar_geometry(node, &g)) continue;
    float lo = 0;
    float hi = 0;
    scroll_x_limits(node, g, &lo, &hi);
    if ((dy < 0 && node->scroll_y > 0) || (dy > 0 && node->scroll_y < g.range_y) || (dx < 0 && node->scroll_x > lo) ||
        (dx > 0 && node->scroll_x < hi)) {
      return node;
    }
  }
  return nullptr;
}

void scroll_into_view(Node* node) {
  if (!node) return;
  Document* d = node->document;
  document_layout(d, d->viewport_width, d->viewport_height, &d->measurer);
  for (Node* a = node->parent; a && a->kind != NODE_ROOT; a = a->parent) {
    ScrollGeometry g;
    if (!is_scroll_container(a) || !scrollbar_geometry(a, &g)) continue;
    const tui_rect r = node_viewport_rect(node);
    const tui_rect ar = node_viewport_rect(a);
    float vx = ar.x + g.origin_x;
    float vy = ar.y + g.origin_y;
    if (is_root_element(a)) {
      vx = 0;
      vy = 0;
    }
    const bool rtl = rtl_of(a);
    const float visible_h = g.viewport_height - (g.range_x > 0 ? BAR_THICKNESS : 0.0f);
    const float visible_w = g.viewport_width - (g.range_y > 0 ? BAR_THICKNESS : 0.0f);
    const float left = vx + (rtl && g.range_y > 0 ? BAR_THICKNESS : 0.0f);
    float my = 0;
    if (r.y < vy) my = r.y - vy;
    else if (r.y + r.height > vy + visible_h) my = r.height > visible_h ? r.y - vy : r.y + r.height - (vy + visible_h);
    float mx = 0;
    if (r.x < left) mx = r.x - left;
    else if (r.x + r.width > left + visible_w) mx = r.width > visible_w ? r.x - left : r.x + r.width - (left + visible_w);
    if (mx != 0 || my != 0) scroll_to(a, a->scroll_x + mx, a->scroll_y + my);
  }
}

}  // namespace tui
