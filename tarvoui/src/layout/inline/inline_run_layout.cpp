// Entry points of inline formatting: one run of inline-level children laid out as lines.
#include <cmath>

#include "layout/inline/line_placement.hpp"

namespace tui {
namespace {

// Lays out one run of inline children: collects items, resolves bidi, breaks lines, places them,
// then derives the boxes of text nodes and inline elements from their runs. break_lines reaches
// the float context only through the callbacks that layout_inline_run stores in the LineState.
// Runs count only when their box carries the current generation, so those of an earlier layout are
// passed over. Boxes are first united in container coordinates and only then made relative to
// their parents.
bool fragments_of_this_layout(const Node* node, std::uint32_t generation) {
  const LayoutBox* b = node->layout_box;
  return b && b->inline_generation == generation && b->run_count > 0;
}

bool is_inline_box(const Node* node) {
  return node->kind == NODE_ELEMENT && node->computed_style && node->computed_style->layout.display == DISPLAY_INLINE &&
         node->layout_box && node->layout_box->runs != nullptr;
}

// Boxes of text nodes and inline elements become the union of their runs (container coordinates).
void unite_runs(Node* node, std::uint32_t generation) {
  if (node->kind == NODE_TEXT || is_inline_box(node)) {
    if (fragments_of_this_layout(node, generation)) {
      LayoutBox* b = node->layout_box;
      // The bounds start inverted so that the first run replaces them. Runs at x 10, width 50 and
      // at x 0, width 30 give l = 0, r = 60 and a width of 60.
      float l = 1e30f, t = 1e30f, r = -1e30f, bt = -1e30f;
      for (std::uint32_t i = 0; i < b->run_count; ++i) {
        const LayoutRun& run = b->runs[i];
        l = fmin_inline(l, run.x);
        t = fmin_inline(t, run.y);
        r = fmax_inline(r, run.x + run.width);
        bt = fmax_inline(bt, run.y + run.line_height);
      }
      b->x = l;
      b->y = t;
      b->width = r - l;
      b->height = bt - t;
      // Must come before the loop below, which moves runs[0].y out of container coordinates.
      if (node->kind == NODE_ELEMENT) b->baseline = b->runs[0].y + b->runs[0].baseline - t;
      for (std::uint32_t i = 0; i < b->run_count; ++i) {
        b->runs[i].x -= l;
        b->runs[i].y -= t;
      }
    }
  }
  if (node->kind == NODE_ELEMENT && node->computed_style && node->computed_style->layout.display == DISPLAY_INLINE) {
    for (Node* c = node->first_child; c; c = c->next_sibling) unite_runs(c, generation);
  }
}

// Children first, while their parents still hold container coordinates.
void make_relative(Node* container, Node* node) {
  if (node->kind == NODE_ELEMENT && node->computed_style && node->computed_style->layout.display == DISPLAY_INLINE) {
    for (Node* c = node->first_child; c; c = c->next_sibling) make_relative(container, c);
  }
  // Direct children of the container already hold the right coordinates. For deeper ones the
  // parent's offset comes off: text at 70 inside an element at 50 ends at 20.
  if (node->parent == container || !node->layout_box || !node->parent || !node->parent->layout_box) return;
  const LayoutBox* pb = node->parent->layout_box;
  node->layout_box->x -= pb->x;
  node->layout_box->y -= pb->y;
}

void finish_inline_boxes(Node* container, Node* first, Node* end, std::uint32_t generation) {
  for (Node* n = first; n != end; n = n->next_sibling) {
    if (takes_part(n)) unite_runs(n, generation);
  }
  for (Node* n = first; n != end; n = n->next_sibling) {
    if (takes_part(n)) make_relative(container, n);
  }
}

}  // namespace

// x and y are measured from the parent's border edge, so x - left and y - top are offsets within
// its content box. The run stops before end; a null end takes in the last sibling.
float layout_inline_run(LayoutContext* layout, Node* parent, Node* first, Node* end, float x, float y, float width,
                        float content_height) {
  const std::uint32_t generation = next_inline_generation();
  FloatContext* fc = layout->floats;
  LayoutBox* pb = parent->layout_box;
  const ComputedStyle* ps = parent->computed_style;
  if (!pb || !ps) return 0;
  const float top = pb->padding[0] + pb->border[0];
  const float left = pb->padding[3] + pb->border[3];
  ItemArray items{layout->arena};
  const bool may_reorder = collect_inline_items(layout, parent, first, end, width, content_height, &items);

  LineState st{};
  st.layout = layout;
  st.container = parent;
  st.items = &items;
  st.lines.arena = layout->arena;
  st.bidi = resolve_inline_bidi(layout, parent, &items, !may_reorder);
  font_line_metrics(layout, ps, &st.strut_ascent, &st.strut_descent);
  const float line_height = used_line_height(ps);
  st.line_limit = parent->kind == NODE_ELEMENT && ps->layout.line_clamp > 0 ? ps->layout.line_clamp : UINT32_MAX;
  // Only a run that starts at the top of the content box is indented, not one that follows other
  // content. The cap at width keeps the first line's room from going negative: an indent of 300 in
  // a width of 200 counts as 200.
  if (std::fabs(y - top) < 0.001f) {
    st.indent = std::fmin(resolve_length(ps->layout.text_indent, width, 0), width);
  }
  // The lowest float bottom of the context, so that lines below every float skip the float
  // search; worked out again whenever this run places or takes back a float.
  std::uint32_t bottom_count = UINT32_MAX;
  float floats_bottom = 0;
  auto band_fn = [&](float line_y, float* offset, float* available) {
    if (!fc) {
      *offset = 0;
      *available = width;
      return;
    }
    // UINT32_MAX marks the cached bottom as stale. With no floats it stays at -NO_LIMIT, so each
    // line takes the short way.
    if (bottom_count != fc->count) {
      floats_bottom = -NO_LIMIT;
      for (std::uint32_t k = 0; k < fc->count; ++k) {
        floats_bottom = max_of(floats_bottom, fc->floats[k].y + fc->floats[k].height);
      }
      bottom_count = fc->count;
    }
    // Float coordinates are those of the context. With origin_x 100, x 15 and left 5, bx is 110;
    // if the band then starts at 150 and the width is 200, the offset is 40 and 160 is available.
    const float bx = fc->origin_x + (x - left);
    const float band_y = fc->origin_y + (y - top) + line_y;
    float bl = bx;
    float br = bx + width;
    if (!(band_y >= floats_bottom)) float_band(fc, band_y, line_height, bx, bx + width, &bl, &br);
    else if (bl > br) br = bl;  // as float_band answers
    *offset = bl - bx;
    *available = br - bl;
  };
  st.band = band_fn;
  auto place_fn = [&](Node* element, float line_y) {
    if (!fc) return false;
    // The count alone would not show a change when one float is taken back and another placed, say
    // from 3 to 2 to 3.
    bottom_count = UINT32_MAX;
    const std::uint32_t before = fc->count;
    place_float(layout, element, width, content_height, fc->origin_y + (y - top) + line_y);
    // Placed against its parent's edges; inside an inline element that must be the container's,
    // so that making boxes relative to their parents later comes out right.
    const LayoutBox* own = element->parent ? element->parent->layout_box : nullptr;
    if (own && own != pb && element->layout_box) {
      element->layout_box->x += left - (own->padding[3] + own->border[3]);
      element->layout_box->y += top - (own->padding[0] + own->border[0]);
    }
    // On true, break_lines measures the band again and may call unplace; on false it does neither.
    return fc->count > before;
  };
  st.place = place_fn;
  st.width = width;
  st.generation = generation;
  auto next_float_bottom_fn = [&](float line_y) {
    float best = -1;
    if (!fc) return best;
    const float abs_y = fc->origin_y + (y - top) + line_y;
    for (std::uint32_t k = 0; k < fc->count; ++k) {
      const float bottom = fc->floats[k].y + fc->floats[k].height;
      // The result is in line_y's terms: with line_y 20, abs_y 120 and a bottom at 150 it is 50.
      // The margin of 0.01 skips floats the line has already cleared, and -1 means none is left.
      if (bottom > abs_y + 0.01f && (best < 0 || bottom - abs_y + line_y < best)) best = bottom - abs_y + line_y;
    }
    return best;
  };
  st.next_float_bottom = next_float_bottom_fn;
  auto unplace_fn = [&] {
    bottom_count = UINT32_MAX;
    // Takes back whichever float was added last, so it has to follow its place call before another
    // float is added.
    if (fc && fc->count) --fc->count;
  };
  st.unplace = unplace_fn;
  // The callbacks capture locals by reference, so st must not be used after this function returns.
  // Breaking leaves each item's logical offset in x for placement to use, and box finishing comes
  // last because it gives up container coordinates.
  break_lines(st);
  place_lines(st, PlacementFrame{x, y});
  finish_inline_boxes(parent, first, end, generation);
  // A run that is empty or holds nothing but floats makes no line and has no height of its own.
  if (st.lines.count == 0) return 0;
  const InlineLine& last = st.lines.data[st.lines.count - 1];
  // break_lines counts tops from 0 at the start of the run, so y is not part of the result.
  return last.top + last.height;
}

}  // namespace tui
