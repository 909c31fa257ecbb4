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
LayoutRun* new_run(Node* n) {
  LayoutBox* b = ensure_box(n);
  if (!b) return nullptr;
  if (b->inline_generation != g_generation) {
    b->inline_generation = g_generation;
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
LayoutRun* add_run(Node* n, float x, float y, float width, float line_height, float baseline, std::uint32_t start,
                    std::uint32_t length, std::uint8_t rtl) {
  LayoutRun* r = new_run(n);
  if (!r) return nullptr;
  r->x = x;
  r->y = y;
  r->width = width;
  r->line_height = line_height;
  r->baseline = baseline;
  r->start = start;
  r->length = length;
  r->ellipsis = 0;
  r->rtl = rtl;
  return r;
}

bool holds_only_spaces(const Node* n, const LayoutRun& r) {
  std::uint32_t length = 0;
  const char* t = layout_text(n, &length);
  for (std::uint32_t i = r.start; i < r.start + r.length && i < length; ++i) {
    if (!is_space(static_cast<unsigned char>(t[i]))) return false;
  }
  return true;
}

constexpr const char ELLIPSIS[] = "\xE2\x80\xA6";

// Cuts the run so that it and "…" fit between its start and the edge.
void apply_ellipsis(LayoutContext* layout, Node* n, LayoutRun* r, float left, float right, bool rtl) {
  const ComputedStyle* s = text_style(n);
  const float e = measure_text(layout, s, ELLIPSIS, 3);
  const float room = rtl ? r->x + r->width - left : right - r->x;
  if (r->width + e <= room + 0.01f) {
    if (rtl) r->x -= e;
    r->width += e;
    r->ellipsis = rtl ? 2 : 1;
    return;
  }
  std::uint32_t length = 0;
  const char* t = layout_text(n, &length);
  const auto* p = reinterpret_cast<const unsigned char*>(t);
  std::uint32_t best = r->start;
  float best_width = 0;
  for (std::uint32_t k = r->start; k < r->start + r->length;) {
    std::size_t len = 1;
    utf8_decode(p + k, r->start + r->length - k, &len);
    k += static_cast<std::uint32_t>(len);
    const float w = measure_text(layout, s, t + r->start, k - r->start);
    if (w + e > room + 0.01f) break;
    best = k;
    best_width = w;
  }
  while (best > r->start && is_space(p[best - 1])) --best;
  best_width = measure_text(layout, s, t + r->start, best - r->start);
  const float right_edge = r->x + r->width;
  r->length = best - r->start;
  r->width = best_width + e;
  if (rtl) r->x = right_edge - r->width;
  r->ellipsis = rtl ? 2 : 1;
}

struct Fragment {
  Node* element;
  float left, right;
};

}  // namespace

std::uint32_t next_inline_generation() { return ++g_generation; }

void place_lines(LineState& st, const PlacementFrame& f) {
  ItemArray& items = *st.items;
  LayoutContext* layout = st.layout;
  const StyleLayout& cl = st.container->computed_style->layout;
  const bool ellipsis_mode = cl.text_overflow == KW_ELLIPSIS && cl.overflow != KW_VISIBLE;
  ArenaArray<std::uint32_t> order{layout->arena};
  ArenaArray<std::uint8_t> levels{layout->arena};
  ArenaArray<std::uint32_t> visual{layout->arena};
  ArenaArray<Fragment> frags{layout->arena};
  LayoutBox* cb = st.container->layout_box;
  // Font metrics of the fragment style asked last.
  const ComputedStyle* metrics_style = nullptr;
  float metrics_ascent = 0;
  float metrics_descent = 0;
  for (std::uint32_t li = 0; li < st.lines.count; ++li) {
    InlineLine& line = st.lines.data[li];
    const bool last_line = li + 1 == st.lines.count;
    std::uint32_t tail = line.end;
    while (tail > line.first && items.data[tail - 1].kind == ITEM_END) --tail;
    const bool before_break = tail > line.first && items.data[tail - 1].kind == ITEM_BREAK;
    // Trailing spaces hang: no width. Line breaking left every item its logical offset from
    // the line start; the items from the first zeroed space on follow the new widths.
    std::uint32_t trail = line.end;
    bool zeroed = false;
    while (trail > line.first) {
      InlineItem& it = items.data[trail - 1];
      if (it.kind == ITEM_SPACE) {
        zeroed |= it.width != 0;
        it.width = 0;
      } else if (it.kind != ITEM_FLOAT && it.kind != ITEM_START && it.kind != ITEM_END && it.kind != ITEM_BREAK) {
        break;
      }
      --trail;
    }
    if (zeroed) {
      float sum = trail > line.first ? items.data[trail - 1].x + items.data[trail - 1].width : 0.0f;
      for (std::uint32_t k = trail; k < line.end; ++k) {
        InlineItem& it = items.data[k];
        if (it.kind == ITEM_FLOAT) continue;
        it.x = sum;
        sum += it.width;
      }
    }
    // Content ends with the last item that does not hang.
    float content = 0;
    for (std::uint32_t k = line.end; k-- > line.first;) {
      const InlineItem& it = items.data[k];
      if (it.kind == ITEM_FLOAT) continue;
      const bool hanging = it.kind == ITEM_SPACE || (it.preserved && !last_line && !before_break);
      if (!hanging) {
        content = it.x + it.width;
        break;
      }
    }
    const bool holds_float = line.holds_float != 0;
    line.content_width = content;
    std::uint32_t fi = line.first;
    while (fi < line.end && items.data[fi].kind == ITEM_FLOAT) ++fi;
    // Alignment follows the paragraph's direction.
    const bool rtl = st.bidi && fi < line.end && (items.data[fi].paragraph_level & 1);
    std::uint8_t align = cl.text_align;
    if (align == KW_START) align = rtl ? KW_RIGHT : KW_LEFT;
    else if (align == KW_END) align = rtl ? KW_LEFT : KW_RIGHT;
    const float free = line.available - content;
    float x = f.left + line.x_offset;
    if (free > 0) {
      if (align == KW_CENTER) x += free / 2;
      else if (align == KW_RIGHT) x += free;
    } else if (rtl) {
      x += free;
    }
    order.count = levels.count = visual.count = 0;
    // Levels and a visual order only where bidi reordering applies; otherwise visual order is
    // logical order, and without floats on the line it is the line's items as they stand.
    const bool direct = !st.bidi && !holds_float;
    if (!direct) {
      if (!order.reserve(line.end - line.first)) continue;
      for (std::uint32_t k = line.first; k < line.end; ++k) {
        if (items.data[k].kind == ITEM_FLOAT) continue;
        order.data[order.count++] = k;
        if (st.bidi && !levels.push(items.data[k].level)) break;
      }
    }
    if (st.bidi) {
      if (!visual.reserve(order.count)) continue;
      visual.count = order.count;
      bidi_reorder(levels.data, order.count, visual.data);
    }
    // Items' x so far: from the line start in logical order. Out of it, visual order sets them
    // anew; in it, x_shift is added as they are read.
    float x_shift = x;
    if (!direct) {
      x_shift = 0;
      const bool reordered = st.bidi;
      for (std::uint32_t v = 0; v < order.count; ++v) {
        InlineItem& it = items.data[order.data[reordered ? visual.data[v] : v]];
        it.x = x;
        x += it.width;
      }
    }
    const float top = f.top + line.top;
    const float base = top + line.baseline;
    std::uint32_t last_text_item = UINT32_MAX;
    for (std::uint32_t k = line.end; k-- > line.first;) {
      if (items.data[k].kind == ITEM_TEXT) {
        last_text_item = k;
        break;
      }
    }
    const float line_left = f.left + line.x_offset;
    const float line_right = line_left + line.available;
    frags.count = 0;
    // Fragments of inline elements on this line: every item widens those of the elements
    // around it up to the container.
    auto widen_fragments = [&](const InlineItem& it, float left) {
      const bool edge = it.kind == ITEM_START || it.kind == ITEM_END;
      Node* n = edge ? it.node : it.node->parent;
      if (n == st.container) return;
      float l = left;
      float r = left + it.width;
      if (edge) {
        const LayoutBox* b = it.node->layout_box;
        const bool left_side = (it.kind == ITEM_START) != (it.swapped != 0);
        if (left_side) l += b->margin[3];
        else r -= b->margin[1];
      }
      for (; n && n != st.container; n = n->parent) {
        std::uint32_t q = 0;
        while (q < frags.count && frags.data[q].element != n) ++q;
        if (q == frags.count) {
          if (!frags.push(Fragment{n, l, r})) break;
        } else {
          frags.data[q].left = fmin_inline(frags.data[q].left, l);
          frags.data[q].right = fmax_inline(frags.data[q].right, r);
        }
        if (edge) {
          // The outer elements cover the edge item with its margin.
          l = left;
          r = left + it.width;
        }
      }
    };
    // Text runs (a node's neighbouring items of one level in visual order), atomic positions
    // and fragments, in one walk; `at` maps visual to item index.
    bool ellipsis_done = false;
    LayoutRun* last_text_run = nullptr;
    Node* last_text_node = nullptr;
    // Without bidi the items of a run follow one another in text order at one level: its
    // bounds are its first and last item's.
    auto walk = [&](std::uint32_t shown, auto at, auto reordered) {
      for (std::uint32_t v = 0; v < shown;) {
        const std::uint32_t k = at(v);
        InlineItem& it = items.data[k];
        const float it_x = it.x + x_shift;
        widen_fragments(it, it_x);
        if (it.kind != ITEM_TEXT && it.kind != ITEM_SPACE) {
          if (it.kind == ITEM_ATOMIC) {
            LayoutBox* b = it.node->layout_box;
            b->x = it_x + b->margin[3];
            b->y = base - it.ascent + b->margin[0];
          }
          ++v;
          continue;
        }
        std::uint32_t start = it.start;
        std::uint32_t stop = it.start + it.length;
        float width = it.width;
        bool holds_last = k == last_text_item;
        std::uint32_t last_k = k;
        // The items of a run share its node: only inside an inline element do they widen fragments.
        const bool nested = it.node->parent != st.container;
        std::uint32_t w = v + 1;
        while (w < shown) {
          const std::uint32_t kw = at(w);
          const InlineItem& nx = items.data[kw];
          if (nx.node != it.node || (nx.kind != ITEM_TEXT && nx.kind != ITEM_SPACE)) break;
          if constexpr (reordered) {
            if (nx.level != it.level) break;
            start = std::min(start, nx.start);
            stop = std::max(stop, nx.start + nx.length);
            holds_last |= kw == last_text_item;
          }
          if (nested) widen_fragments(nx, nx.x + x_shift);
          width += nx.width;
          last_k = kw;
          ++w;
        }
        if constexpr (!reordered) {
          // Only floats, never text of another node, lie between the run's first and last item.
          const InlineItem& last_item = items.data[last_k];
          stop = last_item.start + last_item.length;
          holds_last = last_text_item >= k && last_text_item <= last_k;
        }
        if (LayoutRun* run = add_run(it.node, it_x, base - it.ascent, width, it.ascent + it.descent, it.ascent,
                                      start, stop - start, static_cast<std::uint8_t>(it.level & 1))) {
          const bool past = rtl ? run->x < line_left - 0.01f : run->x + run->width > line_right + 0.01f;
          if (ellipsis_mode && !ellipsis_done && past && !holds_only_spaces(it.node, *run)) {
            apply_ellipsis(layout, it.node, run, line_left, line_right, rtl);
            ellipsis_done = true;
          }
          if (holds_last) {
            last_text_run = run;
            last_text_node = it.node;
          }
        }
        v = w;
      }
    };
    if (direct) {
      const std::uint32_t first = line.first;
      walk(line.end - line.first, [first](std::uint32_t v) { return first + v; }, std::false_type{});
    } else if (st.bidi) {
      walk(order.count, [&](std::uint32_t v) { return order.data[visual.data[v]]; }, std::true_type{});
    } else {
      walk(order.count, [&](std::uint32_t v) { return order.data[v]; }, std::false_type{});
    }
    if (last_line && st.clamped && last_text_run && !ellipsis_done &&
        (!ellipsis_mode || holds_only_spaces(last_text_node, *last_text_run))) {
      apply_ellipsis(layout, last_text_node, last_text_run, line_left, line_right, rtl);
      ellipsis_done = true;
    }
    line.ellipsis_done = ellipsis_done;
    for (std::uint32_t q = 0; q < frags.count; ++q) {
      Node* el = frags.data[q].element;
      if (!el->computed_style || !el->layout_box) continue;
      if (el->computed_style != metrics_style) {
        font_metrics(layout, el->computed_style, &metrics_ascent, &metrics_descent);
        metrics_style = el->computed_style;
      }
      const float ascent = metrics_ascent;
      const float descent = metrics_descent;
      const std::uint8_t va = el->computed_style->layout.vertical_align;
      const float shift = va == KW_SUPER ? 0.34f * el->computed_style->layout.font_size
                          : va == KW_SUB ? -0.2f * el->computed_style->layout.font_size
                                         : 0.0f;
      const LayoutBox* b = el->layout_box;
      const float above = ascent + shift + b->border[0] + b->padding[0];
      const float height = ascent + descent + b->border[0] + b->padding[0] + b->border[2] + b->padding[2];
      add_run(el, frags.data[q].left, base - above, frags.data[q].right - frags.data[q].left, height, above, 0, 0,
              static_cast<std::uint8_t>(rtl));
    }
    if (cb) {
      if (cb->baseline < 0) cb->baseline = base;
      cb->content_width = fmax_inline(cb->content_width, line.x_offset + line.content_width);
    }
  }
}

}  // namespace tui
