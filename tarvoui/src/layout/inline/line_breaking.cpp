// Line breaking: items added while they fit, floats placed where breaking reaches them,
// overlong words split when overflow-wrap allows it, and an optional line limit.
#include <cmath>

#include "layout/inline/line_layout.hpp"
#include "text/utf8.hpp"

namespace tui {

void LineExtent::finish(InlineLine* line) const {
  line->baseline = ascent;
  line->height = ascent + descent;
  if (phantom) line->baseline = line->height = 0;
}

bool split_text_item(LineState& state, std::uint32_t index, float limit) {
  InlineItem& it = state.items->data[index];
  std::uint32_t length = 0;
  const char* t = layout_text(it.node, &length);
  const auto* p = reinterpret_cast<const unsigned char*>(t);
  const ComputedStyle* s = text_style(it.node);
  const std::uint32_t end = it.start + it.length;
  std::uint32_t k = it.start;
  std::size_t n = 1;
  utf8_decode(p + k, end - k, &n);
  k += static_cast<std::uint32_t>(n);
  std::uint32_t best = k;  // at least one code point stays
  std::uint32_t prev_cp = 0;
  float best_width = measure_text(state.layout, s, t + it.start, best - it.start);
  while (k < end) {
    const std::uint32_t c = utf8_decode(p + k, end - k, &n);
    const std::uint32_t next = k + static_cast<std::uint32_t>(n);
    if (!never_breaks_before(c) && prev_cp != 0x200D) {
      const float w = measure_text(state.layout, s, t + it.start, k - it.start);
      if (w > limit + 0.01f) break;
      best = k;
      best_width = w;
    }
    prev_cp = c;
    k = next;
  }
  if (k >= end) {
    const float w = measure_text(state.layout, s, t + it.start, end - it.start);
    if (w <= limit + 0.01f) return false;  // fits whole after all
  }
  // Snap to a code point the split may go in front of.
  while (best < end) {
    const std::uint32_t c = utf8_decode(p + best, end - best, &n);
    if (!never_breaks_before(c)) break;
    best += static_cast<std::uint32_t>(n);
    best_width = measure_text(state.layout, s, t + it.start, best - it.start);
  }
  if (best >= end) return false;
  InlineItem rest = it;
  rest.start = best;
  rest.length = end - best;
  rest.break_before = 1;
  rest.width =
      it.width - best_width <= 2 * limit ? measure_text(state.layout, s, t + best, end - best) : it.width - best_width;
  it.length = best - it.start;
  it.width = best_width;
  it.breaks_after = 0;
  return state.items->insert(index + 1, rest);
}

void break_lines(LineState& state) {
  ItemArray& items = *state.items;
  std::uint32_t i = 0;
  float line_y = 0;
  ArenaArray<Node*> deferred{state.layout->arena};
  const bool bidi = state.bidi;
  while (i < items.count && state.lines.count < state.line_limit) {
    InlineLine line{};
    line.first = i;
    line.top = line_y;
    const bool first_line = state.lines.count == 0;
    auto band = [&] {
      state.band(line_y, &line.x_offset, &line.available);
      if (first_line && state.indent != 0) {
        std::uint32_t f = line.first;
        while (f < items.count && items.data[f].kind == ITEM_FLOAT) ++f;
        const bool rtl = state.bidi && f < items.count && (items.data[f].level & 1);
        if (!rtl) line.x_offset += state.indent;
        line.available -= state.indent;
      }
    };
    // Floats that did not fit beside the previous line's content go to this line's top.
    for (std::uint32_t k = 0; k < deferred.count; ++k) state.place(deferred.data[k], line_y);
    deferred.count = 0;
    band();
    float used = 0;
    bool content = false;
    bool forced = false;
    // Extent of the items taken so far; measured anew from the items when the line gives some back.
    LineExtent extent{state.strut_ascent, state.strut_descent};
    bool gave_back = false;
    // A taken item's x is its offset from the line start in logical order, as placement needs it.
    auto take = [&](InlineItem& taken) {
      taken.x = used;
      used += taken.width;
      extent.add(taken);
    };
    while (i < items.count) {
      InlineItem& it = items.data[i];
      if (it.kind == ITEM_FLOAT) {
        line.holds_float = 1;
        if (state.place(it.node, line_y)) {
          const float offset = line.x_offset;
          const float available = line.available;
          band();
          if (content && used > line.available + 0.01f) {
            state.unplace();
            line.x_offset = offset;
            line.available = available;
            deferred.push(it.node);
          }
        }
        ++i;
        continue;
      }
      if (it.kind == ITEM_BREAK) {
        take(it);
        ++i;
        // Inline ends right behind the break close on this line, as in browsers.
        while (i < items.count && items.data[i].kind == ITEM_END) take(items.data[i++]);
        forced = true;
        break;
      }
      if (it.kind == ITEM_SPACE && !content) it.width = 0;
      const float c = line.available;
      // A word cut by bidi levels fits or moves as a whole (only bidi cuts words).
      float unit = it.width;
      if (bidi) {
        for (std::uint32_t k = i + 1; k < items.count && items.data[k].word_piece; ++k) unit += items.data[k].width;
      }
      if (c + 0.01f >= used + unit) {
        take(it);
        content = true;
        ++i;
        continue;
      }
      if (!content && it.kind != ITEM_SPACE && it.kind != ITEM_END &&
          line.available + (first_line ? state.indent : 0) < state.width - 0.01f) {
        // Nothing fits beside the floats: the line moves down past the nearest one.
        const float below = state.next_float_bottom(line_y);
        if (below > line_y) {
          line_y = below;
          line.top = line_y;
          band();
          continue;
        }
      }
      const ComputedStyle* ps = it.kind == ITEM_TEXT ? text_style(it.node) : nullptr;
      if (ps && it.width > c && ps->layout.overflow_wrap != KW_NORMAL && ps->layout.overflow_wrap != 0) {
        if (content && it.break_before) break;
        if (split_text_item(state, i, c - used)) {
          take(items.data[i]);
          content = true;
          ++i;
          break;
        }
      }
      if (content && it.break_before && it.kind != ITEM_SPACE && it.kind != ITEM_END) {
        std::uint32_t j = i;
        while (j > line.first && items.data[j - 1].kind == ITEM_START) --j;
        bool before = false;
        for (std::uint32_t k = line.first; k < j && !before; ++k) before = items.data[k].kind != ITEM_FLOAT;
        if (before) {
          gave_back = j < i;
          i = j;
          break;
        }
      }
      take(it);
      content = true;
      ++i;
    }
    line.end = i;
    if (gave_back) {
      extent = LineExtent{state.strut_ascent, state.strut_descent};
      for (std::uint32_t k = line.first; k < line.end; ++k) extent.add(items.data[k]);
    }
    if (!extent.any && !forced) break;  // only floats were left
    extent.finish(&line);
    if (!state.lines.push(line)) break;
    line_y += line.height;
  }
  // Floats still waiting go below the last line.
  for (std::uint32_t k = 0; k < deferred.count; ++k) state.place(deferred.data[k], line_y);
  state.clamped = i < items.count;
}

}  // namespace tui
