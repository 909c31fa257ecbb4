// Text positions under a point, the selection's ends and the bytes of a node it covers.
#include <cmath>

#include "dom/dom.hpp"
#include "edit_state/edit_state.hpp"
#include "layout/layout.hpp"
#include "scroll/scroll.hpp"
#include "selection/selection.hpp"
#include "selection/selection_internal.hpp"

namespace tui {
namespace {

constexpr float LINE_WEIGHT = 1000;

struct Position {
  Node* node = nullptr;
  std::uint32_t offset = 0;
};

float distance_outside(float v, float lo, float size) {
  if (v < lo) return lo - v;
  if (v > lo + size) return v - (lo + size);
  return 0;
}

float measure(const Node* text, const char* bytes, std::uint32_t length) {
  const Node* p = text->parent;
  FontDesc f{};
  style_font(p->computed_style, &f);
  const TextMeasurer& m = text->document->measurer;
  const float w = m.measure(m.user_data, &text->document->atoms, &f, bytes, length);
  return std::isfinite(w) ? w : 0;
}

std::uint32_t lead_length(unsigned char lead) { return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4; }

std::uint32_t offset_in_run(const Node* text, const LayoutRun& r, float run_x, float x) {
  std::uint32_t length = 0;
  const char* t = layout_text(text, &length);
  const float from_edge = r.rtl ? run_x + r.width - x : x - run_x;
  if (from_edge <= 0 || !t) return r.start;
  const std::uint32_t end = r.start + r.length > length ? length : r.start + r.length;
  std::uint32_t previous = r.start;
  float previous_width = 0;
  for (std::uint32_t k = r.start; k < end;) {
    std::uint32_t next = k + lead_length(static_cast<unsigned char>(t[k]));
    if (next > end) next = end;
    const float w = measure(text, t + r.start, next - r.start);
    if (w >= from_edge) return from_edge - previous_width < w - from_edge ? previous : next;
    previous = next;
    previous_width = w;
    k = next;
  }
  return end;
}

// Children that the position search and the copy walk enter.
bool enters(const Node* n) {
  if (n->kind != NODE_ELEMENT) return true;
  return n->computed_style && n->computed_style->layout.display != DISPLAY_NONE && !is_text_control(n);
}

Position position_at(Document* document, float x, float y) {
  document_layout(document, document->viewport_width, document->viewport_height, &document->measurer);
  Node* element = element_at_point(document, x, y);
  if (!element || !is_selectable(element)) return {};
  Position best;
  float best_score = 0;
  bool found = false;
  for (Node* n = element->first_child; n;) {
    if (n->kind == NODE_TEXT && n->layout_box && n->parent && is_selectable(n->parent)) {
      const tui_rect origin = node_viewport_rect(n);
      const LayoutBox* b = n->layout_box;
      for (std::uint32_t i = 0; i < b->run_count; ++i) {
        const LayoutRun& r = b->runs[i];
        const float score = distance_outside(y, origin.y + r.y, r.line_height) * LINE_WEIGHT +
                            distance_outside(x, origin.x + r.x, r.width);
        if (!found || score < best_score) {
          found = true;
          best_score = score;
          best.node = n;
          best.offset = offset_in_run(n, r, origin.x + r.x, x);
        }
      }
    }
    if (n->first_child && enters(n)) {
      n = n->first_child;
      continue;
    }
    while (n != element && !n->next_sibling) n = n->parent;
    n = n == element ? nullptr : n->next_sibling;
  }
  return best;
}

void repaint(Document* document) { node_invalidate(document->root, DIRTY_PAINT); }

}  // namespace

bool is_selectable(const Node* element) {
  if (!element || element->kind != NODE_ELEMENT) return false;
  if (is_text_control(element)) return false;
  return !element->computed_style || element->computed_style->layout.user_select != KW_NONE;
}

void selection_clear(Document* document) {
  if (!document || (!document->selection_anchor && !document->selection_focus)) return;
  document->selection_anchor = document->selection_focus = nullptr;
  document->selection_anchor_offset = document->selection_focus_offset = 0;
  document->selecting = 0;
  repaint(document);
}

int selection_start(Document* document, float x, float y) {
  const Position p = position_at(document, x, y);
  if (!p.node) return 0;
  document->selection_anchor = document->selection_focus = p.node;
  document->selection_anchor_offset = document->selection_focus_offset = p.offset;
  document->selecting = 1;
  repaint(document);
  return 1;
}

int selection_extend(Document* document, float x, float y) {
  const Position p = position_at(document, x, y);
  if (!p.node) {
    selection_clear(document);
    return 0;
  }
  if (!document->selection_anchor) {
    document->selection_anchor = p.node;
    document->selection_anchor_offset = p.offset;
  }
  document->selection_focus = p.node;
  document->selection_focus_offset = p.offset;
  document->selecting = 1;
  repaint(document);
  return 1;
}

void selection_drag(Document* document, float x, float y) {
  if (!document->selecting || !document->selection_anchor) return;
  const Position p = position_at(document, x, y);
  if (!p.node || (p.node == document->selection_focus && p.offset == document->selection_focus_offset)) return;
  document->selection_focus = p.node;
  document->selection_focus_offset = p.offset;
  repaint(document);
}

void selection_end_drag(Document* document) { document->selecting = 0; }

bool ordered_ends(const Document* document, SelectionEnds* out) {
  if (!document->selection_anchor || !document->selection_focus) return false;
  const int order = document_order(document->selection_anchor, document->selection_focus);
  const bool anchor_first = order < 0 || (order == 0 && document->selection_anchor_offset <= document->selection_focus_offset);
  out->start = anchor_first ? document->selection_anchor : document->selection_focus;
  out->start_offset = anchor_first ? document->selection_anchor_offset : document->selection_focus_offset;
  out->end = anchor_first ? document->selection_focus : document->selection_anchor;
  out->end_offset = anchor_first ? document->selection_focus_offset : document->selection_anchor_offset;
  return !(out->start == out->end && out->start_offset == out->end_offset);
}

bool selection_is_empty(const Document* document) {
  SelectionEnds ends;
  return !ordered_ends(document, &ends);
}

int text_selection_range(Document* document, const Node* text, std::uint32_t* start, std::uint32_t* end) {
  SelectionEnds ends;
  if (!document || !text || text->kind != NODE_TEXT || !is_selectable(text->parent) || !ordered_ends(document, &ends)) return 0;
  if (text != ends.start && document_order(text, ends.start) < 0) return 0;
  if (text != ends.end && document_order(text, ends.end) > 0) return 0;
  std::uint32_t length = 0;
  layout_text(text, &length);
  *start = text == ends.start ? ends.start_offset : 0;
  *end = text == ends.end ? ends.end_offset : length;
  return *start < *end ? 1 : 0;
}

int point_on_selectable_text(const Node* element, float x, float y) {
  if (!is_selectable(element)) return 0;
  for (const Node* c = element->first_child; c; c = c->next_sibling) {
    if (c->kind != NODE_TEXT || !c->layout_box) continue;
    const tui_rect origin = node_viewport_rect(c);
    const LayoutBox* b = c->layout_box;
    for (std::uint32_t i = 0; i < b->run_count; ++i) {
      const LayoutRun& r = b->runs[i];
      if (distance_outside(y, origin.y + r.y, r.line_height) == 0 && distance_outside(x, origin.x + r.x, r.width) == 0) {
        return 1;
      }
    }
  }
  return 0;
}

bool point_in_selection(Document* document, float x, float y) {
  SelectionEnds ends;
  if (!ordered_ends(document, &ends)) return false;
  const Position p = position_at(document, x, y);
  if (!p.node) return false;
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  if (!text_selection_range(document, p.node, &start, &end)) return false;
  return p.offset >= start && p.offset <= end;
}

}  // namespace tui
