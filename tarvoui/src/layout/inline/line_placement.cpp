// Line placement: alignment, visual order, text runs, ellipses, fragments of inline elements,
// atomic positions; then every box made relative to its parent.
#include <cmath>
#include <type_traits>

#include "bidi/bidi.hpp"
#include "memory/memory.hpp"
#include "layout/inline/line_placement.hpp"
#include "text/utf8.hpp"

namespace tui {
namespace {

std::uint32_t g_generation = 0;

// The next run slot of the node's box, or null when memory ran out.
LayoutRun* new_run(Node* node, std::uint32_t generation) {
  LayoutBox* b = ensure_box(node);
  if (!b) return nullptr;
  if (b->inline_generation != generation) {
    b->inline_generation = generation;
    b->run_count = 0;
  }
  if (b->run_count == b->run_capacity) {
    // Most boxes hold a run or two: a small first array keeps boxes and runs close in memory.
    const std::uint32_t grown = b->run_capacity ? b->run_capacity * 2 : 4;
    void* bigger = mem_realloc(b->runs, sizeof(LayoutRun) * grown);
    if (!bigger) return nullptr;
    b->runs = static_cast<LayoutRun*>(bigger);
    b->run_capacity = grown;
  }
  return &b->runs[b->run_count++];
}

// Written field by field into place: a run built on the stack and copied stalls on the copy.
LayoutRun* add_run(Node* node, std::uint32_t generation, float x, float y, float width, float line_height,
                   float baseline, std::uint32_t start, std::uint32_t length, std::uint8_t rtl) {
  LayoutRun* r = new_run(node, generation);
  if (!r) return nullptr;
  r->x = x;
  r->y = y;
  r->width = width;
  r->line_height = line_height;
  r->baseline = baseline;
  r->start = start;
  r->length = length;
  r->ellipsis = ELLIPSIS_NONE;
  r->rtl = rtl;
  return r;
}

bool holds_only_spaces(const Node* node, const LayoutRun& run) {
  std::uint32_t length = 0;
  const char* t = layout_text(node, &length);
  for (std::uint32_t i = run.start; i < run.start + run.length && i < length; ++i) {
    if (!is_space(static_cast<unsigned char>(t[i]))) return false;
  }
  return true;
}

constexpr const char ELLIPSIS[] = "\xE2\x80\xA6";

// Cuts the run so that it and "…" fit between its start and the edge.
void apply_ellipsis(LayoutContext* layout, Node* node, LayoutRun* run, float left, float right, bool rtl) {
  const ComputedStyle* s = text_style(node);
  const float e = measure_text(layout, s, ELLIPSIS, 3);
  const float room = rtl ? run->x + run->width - left : right - run->x;
  if (run->width + e <= room + 0.01f) {
    if (rtl) run->x -= e;
    run->width += e;
    run->ellipsis = rtl ? ELLIPSIS_BEFORE : ELLIPSIS_AFTER;
    return;
  }
  std::uint32_t length = 0;
  const char* t = layout_text(node, &length);
  const auto* p = reinterpret_cast<const unsigned char*>(t);
  std::uint32_t best = run->start;
  float best_width = 0;
  for (std::uint32_t k = run->start; k < run->start + run->length;) {
    std::size_t len = 1;
    utf8_decode(p + k, run->start + run->length - k, &len);
    k += static_cast<std::uint32_t>(len);
    const float w = measure_text(layout, s, t + run->start, k - run->start);
    if (w + e > room + 0.01f) break;
    best = k;
    best_width = w;
  }
  while (best > run->start && is_space(p[best - 1])) --best;
  best_width = measure_text(layout, s, t + run->start, best - run->start);
  const float right_edge = run->x + run->width;
  run->length = best - run->start;
  run->width = best_width + e;
  if (rtl) run->x = right_edge - run->width;
  run->ellipsis = rtl ? ELLIPSIS_BEFORE : ELLIPSIS_AFTER;
}

struct Fragment {
  Node* element;
  float left, right;
};

// What the walk over one line's items shares.
struct LinePosition {
  float x_shift;  // added to items' x as they are read (0 when visual order set them anew)
  float base;     // baseline in the container
  float left, right;
  bool rtl;
  std::uint32_t last_text_item;
};

// Placement of the broken lines of one inline run, a line at a time: hanging spaces, content
// width, alignment, visual order, then runs, atomics and inline-element fragments.
class LinePlacer {
 public:
  LinePlacer(LineState& st, const PlacementFrame& frame)
      : st_(st),
        items_(*st.items),
        layout_(st.layout),
        style_(st.container->computed_style->layout),
        frame_(frame),
        ellipsis_mode_(style_.text_overflow == KW_ELLIPSIS && style_.overflow != KW_VISIBLE),
        order_{st.layout->arena},
        levels_{st.layout->arena},
        visual_{st.layout->arena},
        fragments_{st.layout->arena} {}

  void place(InlineLine& line, bool last_line);

 private:
  void hang_trailing_spaces(const InlineLine& line);
  float content_width(const InlineLine& line, bool last_line) const;
  bool right_to_left(const InlineLine& line) const;
  float aligned_start(const InlineLine& line, bool rtl) const;
  bool visual_order(const InlineLine& line, bool direct);
  void widen_fragments(const InlineItem& item, float left);
  template <bool Reordered, class At>
  void place_runs(std::uint32_t shown, At at, const LinePosition& pos);
  void place_fragments(float base, bool rtl);

  LineState& st_;
  ItemArray& items_;
  LayoutContext* layout_;
  const StyleLayout& style_;
  PlacementFrame frame_;
  bool ellipsis_mode_;
  ArenaArray<std::uint32_t> order_;
  ArenaArray<std::uint8_t> levels_;
  ArenaArray<std::uint32_t> visual_;
  ArenaArray<Fragment> fragments_;
  // Font metrics of the fragment style asked last.
  const ComputedStyle* metrics_style_ = nullptr;
  float metrics_ascent_ = 0;
  float metrics_descent_ = 0;
  // Per line, set while its runs are placed.
  bool ellipsis_done_ = false;
  LayoutRun* last_text_run_ = nullptr;
  Node* last_text_node_ = nullptr;
};

// Trailing spaces hang: no width. Line breaking left every item its logical offset from the line
// start; the items from the first zeroed space on follow the new widths.
void LinePlacer::hang_trailing_spaces(const InlineLine& line) {
  std::uint32_t trail = line.end;
  bool zeroed = false;
  while (trail > line.first) {
    InlineItem& it = items_.data[trail - 1];
    if (it.kind == ITEM_SPACE) {
      zeroed |= it.width != 0;
      it.width = 0;
    } else if (it.kind != ITEM_FLOAT && it.kind != ITEM_START && it.kind != ITEM_END && it.kind != ITEM_BREAK) {
      break;
    }
    --trail;
  }
  if (!zeroed) return;
  float sum = trail > line.first ? items_.data[trail - 1].x + items_.data[trail - 1].width : 0.0f;
  for (std::uint32_t k = trail; k < line.end; ++k) {
    InlineItem& it = items_.data[k];
    if (it.kind == ITEM_FLOAT) continue;
    it.x = sum;
    sum += it.width;
  }
}

// Content ends with the last item that does not hang.
float LinePlacer::content_width(const InlineLine& line, bool last_line) const {
  std::uint32_t tail = line.end;
  while (tail > line.first && items_.data[tail - 1].kind == ITEM_END) --tail;
  const bool before_break = tail > line.first && items_.data[tail - 1].kind == ITEM_BREAK;
  for (std::uint32_t k = line.end; k-- > line.first;) {
    const InlineItem& it = items_.data[k];
    if (it.kind == ITEM_FLOAT) continue;
    const bool hanging = it.kind == ITEM_SPACE || (it.preserved && !last_line && !before_break);
    if (!hanging) return it.x + it.width;
  }
  return 0;
}

// A line runs right to left when its first item does, whatever the paragraph's direction: a line
// of a right-to-left paragraph that opens with a Latin word starts at the left. Floats take no
// place on the line.
bool LinePlacer::right_to_left(const InlineLine& line) const {
  std::uint32_t fi = line.first;
  while (fi < line.end && items_.data[fi].kind == ITEM_FLOAT) ++fi;
  return st_.bidi && fi < line.end && (items_.data[fi].level & 1);
}

float LinePlacer::aligned_start(const InlineLine& line, bool rtl) const {
  std::uint8_t align = style_.text_align;
  if (align == KW_START) align = rtl ? KW_RIGHT : KW_LEFT;
  else if (align == KW_END) align = rtl ? KW_LEFT : KW_RIGHT;
  const float free = line.available - line.content_width;
  float x = frame_.left + line.x_offset;
  if (free > 0) {
    if (align == KW_CENTER) x += free / 2;
    else if (align == KW_RIGHT) x += free;
  } else if (rtl) {
    x += free;
  }
  return x;
}

// The line's items without floats in logical order, and their visual order where bidi applies;
// false when memory ran out.
bool LinePlacer::visual_order(const InlineLine& line, bool direct) {
  order_.count = levels_.count = visual_.count = 0;
  if (!direct) {
    if (!order_.reserve(line.end - line.first)) return false;
    for (std::uint32_t k = line.first; k < line.end; ++k) {
      if (items_.data[k].kind == ITEM_FLOAT) continue;
      order_.data[order_.count++] = k;
      if (st_.bidi && !levels_.push(items_.data[k].level)) break;
    }
  }
  if (st_.bidi) {
    if (!visual_.reserve(order_.count)) return false;
    visual_.count = order_.count;
    bidi_reorder(levels_.data, order_.count, visual_.data);
  }
  return true;
}

// Fragments of inline elements on this line: every item widens those of the elements around it
// up to the container.
void LinePlacer::widen_fragments(const InlineItem& it, float left) {
  const bool edge = it.kind == ITEM_START || it.kind == ITEM_END;
  Node* n = edge ? it.node : it.node->parent;
  if (n == st_.container) return;
  float l = left;
  float r = left + it.width;
  if (edge) {
    const LayoutBox* b = it.node->layout_box;
    const bool left_side = (it.kind == ITEM_START) != (it.swapped != 0);
    if (left_side) l += b->margin[3];
    else r -= b->margin[1];
  }
  for (; n && n != st_.container; n = n->parent) {
    std::uint32_t q = 0;
    while (q < fragments_.count && fragments_.data[q].element != n) ++q;
    if (q == fragments_.count) {
      if (!fragments_.push(Fragment{n, l, r})) break;
    } else {
      fragments_.data[q].left = fmin_inline(fragments_.data[q].left, l);
      fragments_.data[q].right = fmax_inline(fragments_.data[q].right, r);
    }
    if (edge) {
      // The outer elements cover the edge item with its margin.
      l = left;
      r = left + it.width;
    }
  }
}

// Text runs (a node's neighbouring items of one level in visual order), atomic positions and
// fragments, in one walk; `at` maps visual to item index. Without reordering the items of a run
// follow one another in text order at one level: its bounds are its first and last item's.
template <bool Reordered, class At>
void LinePlacer::place_runs(std::uint32_t shown, At at, const LinePosition& pos) {
  for (std::uint32_t v = 0; v < shown;) {
    const std::uint32_t k = at(v);
    InlineItem& it = items_.data[k];
    const float it_x = it.x + pos.x_shift;
    widen_fragments(it, it_x);
    if (it.kind != ITEM_TEXT && it.kind != ITEM_SPACE) {
      if (it.kind == ITEM_ATOMIC) {
        LayoutBox* b = it.node->layout_box;
        b->x = it_x + b->margin[3];
        b->y = pos.base - it.ascent + b->margin[0];
      }
      ++v;
      continue;
    }
    std::uint32_t start = it.start;
    std::uint32_t stop = it.start + it.length;
    float width = it.width;
    bool holds_last = k == pos.last_text_item;
    std::uint32_t last_k = k;
    // The items of a run share its node: only inside an inline element do they widen fragments.
    const bool nested = it.node->parent != st_.container;
    std::uint32_t w = v + 1;
    while (w < shown) {
      const std::uint32_t kw = at(w);
      const InlineItem& nx = items_.data[kw];
      if (nx.node != it.node || (nx.kind != ITEM_TEXT && nx.kind != ITEM_SPACE)) break;
      if constexpr (Reordered) {
        if (nx.level != it.level) break;
        start = std::min(start, nx.start);
        stop = std::max(stop, nx.start + nx.length);
        holds_last |= kw == pos.last_text_item;
      }
      if (nested) widen_fragments(nx, nx.x + pos.x_shift);
      width += nx.width;
      last_k = kw;
      ++w;
    }
    if constexpr (!Reordered) {
      // Only floats, never text of another node, lie between the run's first and last item.
      const InlineItem& last_item = items_.data[last_k];
      stop = last_item.start + last_item.length;
      holds_last = pos.last_text_item >= k && pos.last_text_item <= last_k;
    }
    if (LayoutRun* run = add_run(it.node, st_.generation, it_x, pos.base - it.ascent, width, it.ascent + it.descent, it.ascent,
                                  start, stop - start, static_cast<std::uint8_t>(it.level & 1))) {
      const bool past = pos.rtl ? run->x < pos.left - 0.01f : run->x + run->width > pos.right + 0.01f;
      if (ellipsis_mode_ && !ellipsis_done_ && past && !holds_only_spaces(it.node, *run)) {
        apply_ellipsis(layout_, it.node, run, pos.left, pos.right, pos.rtl);
        ellipsis_done_ = true;
      }
      if (holds_last) {
        last_text_run_ = run;
        last_text_node_ = it.node;
      }
    }
    v = w;
  }
}

// One run per inline element on the line, its box from the element's font, padding and border.
void LinePlacer::place_fragments(float base, bool rtl) {
  for (std::uint32_t q = 0; q < fragments_.count; ++q) {
    Node* el = fragments_.data[q].element;
    if (!el->computed_style || !el->layout_box) continue;
    if (el->computed_style != metrics_style_) {
      font_metrics(layout_, el->computed_style, &metrics_ascent_, &metrics_descent_);
      metrics_style_ = el->computed_style;
    }
    const std::uint8_t va = el->computed_style->layout.vertical_align;
    const float shift = va == KW_SUPER ? 0.34f * el->computed_style->layout.font_size
                        : va == KW_SUB ? -0.2f * el->computed_style->layout.font_size
                                       : 0.0f;
    const LayoutBox* b = el->layout_box;
    const float above = metrics_ascent_ + shift + b->border[0] + b->padding[0];
    const float height =
        metrics_ascent_ + metrics_descent_ + b->border[0] + b->padding[0] + b->border[2] + b->padding[2];
    add_run(el, st_.generation, fragments_.data[q].left, base - above, fragments_.data[q].right - fragments_.data[q].left, height,
            above, 0, 0, static_cast<std::uint8_t>(rtl));
  }
}

void LinePlacer::place(InlineLine& line, bool last_line) {
  hang_trailing_spaces(line);
  line.content_width = content_width(line, last_line);
  const bool rtl = right_to_left(line);
  float x = aligned_start(line, rtl);
  // Levels and a visual order only where bidi reordering applies; otherwise visual order is
  // logical order, and without floats on the line it is the line's items as they stand.
  const bool direct = !st_.bidi && line.holds_float == 0;
  if (!visual_order(line, direct)) return;
  // Items' x so far: from the line start in logical order. Out of it, visual order sets them
  // anew; in it, x_shift is added as they are read.
  LinePosition pos{};
  pos.x_shift = x;
  if (!direct) {
    pos.x_shift = 0;
    for (std::uint32_t v = 0; v < order_.count; ++v) {
      InlineItem& it = items_.data[order_.data[st_.bidi ? visual_.data[v] : v]];
      it.x = x;
      x += it.width;
    }
  }
  pos.base = frame_.top + line.top + line.baseline;
  pos.last_text_item = UINT32_MAX;
  for (std::uint32_t k = line.end; k-- > line.first;) {
    if (items_.data[k].kind == ITEM_TEXT) {
      pos.last_text_item = k;
      break;
    }
  }
  pos.left = frame_.left + line.x_offset;
  pos.right = pos.left + line.available;
  pos.rtl = rtl;
  fragments_.count = 0;
  ellipsis_done_ = false;
  last_text_run_ = nullptr;
  last_text_node_ = nullptr;
  if (direct) {
    const std::uint32_t first = line.first;
    place_runs<false>(line.end - line.first, [first](std::uint32_t v) { return first + v; }, pos);
  } else if (st_.bidi) {
    const std::uint32_t* order = order_.data;
    const std::uint32_t* visual = visual_.data;
    place_runs<true>(order_.count, [order, visual](std::uint32_t v) { return order[visual[v]]; }, pos);
  } else {
    const std::uint32_t* order = order_.data;
    place_runs<false>(order_.count, [order](std::uint32_t v) { return order[v]; }, pos);
  }
  if (last_line && st_.clamped && last_text_run_ && !ellipsis_done_ &&
      (!ellipsis_mode_ || holds_only_spaces(last_text_node_, *last_text_run_))) {
    apply_ellipsis(layout_, last_text_node_, last_text_run_, pos.left, pos.right, rtl);
    ellipsis_done_ = true;
  }
  line.ellipsis_done = ellipsis_done_;
  place_fragments(pos.base, rtl);
  if (LayoutBox* cb = st_.container->layout_box) {
    if (cb->baseline < 0) cb->baseline = pos.base;
    cb->content_width = fmax_inline(cb->content_width, line.x_offset + line.content_width);
  }
}

}  // namespace

std::uint32_t next_inline_generation() { return ++g_generation; }

void place_lines(LineState& state, const PlacementFrame& frame) {
  LinePlacer placer(state, frame);
  for (std::uint32_t li = 0; li < state.lines.count; ++li)
    placer.place(state.lines.data[li], li + 1 == state.lines.count);
}

}  // namespace tui
