// Flex lines, flexible lengths and alignment over plain item records.
#include "layout/flex_algorithm.hpp"

#include <cmath>

#include "css/vocabulary.hpp"

namespace tui {
namespace {

// Places the items of a flex container from plain records and calls back for each item's own
// layout. flex_run drives it: it sorts the items, cuts them into lines, has flex_resolve_lengths
// settle the main sizes, measures each item's cross size, sizes the lines, then lays each item out
// again and writes its offsets. The order matters, since a cross size depends on the settled main
// size and a stretched item depends on its finished line. Items carry the state between steps:
// base, hypothetical and the limits must be set beforehand, while target, frozen and auto margins
// change on the way.
constexpr int MAX_FREEZE_ROUNDS = 8;

float outer_main(const FlexItem& item, float size) {
  return size + item.margin[FLEX_MAIN_START] + item.margin[FLEX_MAIN_END];
}

// Reads cross_size, so it only means something after the item's layout callback has run.
float outer_cross(const FlexItem& item) {
  return item.cross_size + item.margin[FLEX_CROSS_START] + item.margin[FLEX_CROSS_END];
}

// Start offset and extra gap that spread free space over n boxes.
void distribute(std::uint8_t keyword, float free, std::uint32_t count, float* start, float* extra_gap) {
  *start = 0;
  *extra_gap = 0;
  // With 60 free over 3 boxes, space-around gives gap 20 and start 10, space-between gap 30 and
  // start 0, space-evenly 15 for both. Callers pass at least one box and positive free space.
  // Keywords without a case pack at the start.
  switch (keyword) {
    case KW_CENTER: *start = free / 2; break;
    case KW_END: case KW_FLEX_END: *start = free; break;
    case KW_SPACE_AROUND:
      *extra_gap = free / static_cast<float>(count);
      *start = *extra_gap / 2;
      break;
    case KW_SPACE_BETWEEN:
      // A lone box has no gap to widen; the test also avoids dividing by zero.
      if (count >= 2) *extra_gap = free / static_cast<float>(count - 1);
      break;
    case KW_SPACE_EVENLY:
      *extra_gap = free / static_cast<float>(count + 1);
      *start = *extra_gap;
      break;
    default: break;
  }
}

// In a reversed container the packing keywords swap ends.
std::uint8_t reversed_justify(std::uint8_t keyword) {
  // flex_order_items has already reversed the array and positions still run from the same edge, so
  // default packing has to move to the far end. Centering and the space keywords are symmetric and
  // pass through.
  switch (keyword) {
    case KW_END: case KW_FLEX_END: return KW_FLEX_START;
    case KW_FLEX_START: case KW_START: case KW_NORMAL: return KW_FLEX_END;
    default: return keyword;
  }
}

// An auto cross margin rules out stretching because it takes the line's free space itself.
bool stretches(const FlexItem& item) {
  return (item.align == KW_STRETCH || item.align == KW_NORMAL) && !item.auto_margin[FLEX_CROSS_START] &&
         !item.auto_margin[FLEX_CROSS_END] && item.cross_auto;
}

}  // namespace

float flex_hypothetical(float base, float min_main, float max_main) {
  float h = base;
  // The max is applied before the min, so the min wins a conflict: base 40, max 30, min 50 gives
  // 30, then 50.
  if (max_main >= 0 && h > max_main) h = max_main;
  if (h < min_main) h = min_main;
  return h;
}

void flex_order_items(FlexItem* items, std::uint32_t count, bool reverse) {
  for (std::uint32_t i = 1; i < count; ++i) {
    const FlexItem moving = items[i];
    std::uint32_t j = i;
    // The strict comparison keeps items of equal order in document order; with >= they would swap.
    while (j > 0 && items[j - 1].order > moving.order) {
      items[j] = items[j - 1];
      --j;
    }
    items[j] = moving;
  }
  if (reverse) {
    for (std::uint32_t i = 0, j = count; i + 1 < j; ++i, --j) {
      const FlexItem t = items[i];
      items[i] = items[j - 1];
      items[j - 1] = t;
    }
  }
}

// Each round shares the free space among unfrozen items, freezes those that hit a limit and shares
// again. In a line of 300 with two items of base 100 and grow 1, the first capped at 120, round
// one offers 150 each and freezes the first at 120; round two has 80 left and the second ends at
// 180.
void flex_resolve_lengths(FlexItem* items, std::uint32_t first, std::uint32_t end, float line_main, float gap,
                          bool definite) {
  for (std::uint32_t i = first; i < end; ++i) {
    items[i].target = items[i].hypothetical;
    items[i].frozen = 0;
  }
  // An indefinite line has no free space to share, so the hypothetical sizes stand.
  if (!definite) return;
  // Sums in double: factor times base overflows float for extreme but valid styles.
  const double gaps = end > first ? static_cast<double>(gap) * (end - first - 1) : 0.0;
  bool grow = true;
  for (int round = 0; round < MAX_FREEZE_ROUNDS; ++round) {
    double free = line_main - gaps;
    double factors = 0;
    for (std::uint32_t i = first; i < end; ++i) {
      const FlexItem& it = items[i];
      free -= outer_main(it, it.frozen ? it.target : it.base);
    }
    // Growing or shrinking is decided once, from the base sizes. If freezing later turns the sign
    // of the free space, the test below ends the loop instead of switching direction.
    if (round == 0) grow = free > 0;
    for (std::uint32_t i = first; i < end; ++i) {
      const FlexItem& it = items[i];
      // Shrinking is weighted by base size: bases 200 and 100 with shrink 1 and 60 too much lose
      // 40 and 20.
      if (!it.frozen) factors += grow ? static_cast<double>(it.grow) : static_cast<double>(it.shrink) * it.base;
    }
    // Written as negated comparisons so that a NaN sum also stops here and falls back to the
    // hypothetical sizes.
    if (!(factors > 0) || (grow ? !(free > 0) : !(free < 0))) {
      for (std::uint32_t i = first; i < end; ++i) {
        if (!items[i].frozen) items[i].target = items[i].hypothetical;
      }
      return;
    }
    bool froze = false;
    for (std::uint32_t i = first; i < end; ++i) {
      FlexItem& it = items[i];
      if (it.frozen) continue;
      const double factor = grow ? static_cast<double>(it.grow) : static_cast<double>(it.shrink) * it.base;
      float t = static_cast<float>(it.base + free * factor / factors);
      if (!std::isfinite(t)) t = it.hypothetical;
      if (it.max_main >= 0 && t > it.max_main) {
        t = it.max_main;
        it.frozen = 1;
        froze = true;
      } else if (t < it.min_main) {
        t = it.min_main;
        it.frozen = 1;
        froze = true;
      }
      it.target = t;
    }
    // No item met a limit, so the targets just computed already use up the free space.
    if (!froze) return;
  }
}

FlexResult flex_run(Arena* arena, const FlexContainer& c, FlexItem* items, std::uint32_t count,
                     const FlexItemLayout& lay) {
  FlexResult result{false, 0, 0};
  const float e = c.main_size;
  const float h = c.cross_size;
  auto* starts = static_cast<std::uint32_t*>(
      arena_alloc(arena, (std::uint64_t{count} + 2) * sizeof(std::uint32_t), alignof(std::uint32_t)));
  auto* line_cross = static_cast<float*>(arena_alloc(arena, (std::uint64_t{count} + 1) * sizeof(float), alignof(float)));
  auto* line_free = static_cast<float*>(arena_alloc(arena, (std::uint64_t{count} + 1) * sizeof(float), alignof(float)));
  if (!starts || !line_cross || !line_free) return result;
  result.ok = true;
  // An empty container is a success with zero extents, unlike a failed allocation, which leaves ok
  // false.
  if (count == 0) return result;

  // Must come before line breaking, because lines are stored as index ranges into this array.
  flex_order_items(items, count, c.reverse != 0);

  // Lines.
  std::uint32_t lines = 0;
  starts[0] = 0;
  if (c.wrap && e >= 0) {
    float used = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
      const float outer = outer_main(items[i], items[i].hypothetical);
      const bool first_in_line = i == starts[lines];
      const float with = used + (first_in_line ? 0.0f : c.main_gap) + outer;
      // A line's first item is accepted however wide it is, so no line is empty and end - first -
      // 1 cannot wrap below zero. With size 100 and gap 10, outer sizes 50, 40 and 30 put two
      // items on the first line (50 + 10 + 40 = 100) and the third on the next. The small
      // tolerance absorbs rounding.
      if (!first_in_line && with > e + 0.01f) {
        starts[++lines] = i;
        used = outer;
      } else {
        used = with;
      }
    }
  }
  // Closing entry, so that line l always spans starts[l] to starts[l + 1].
  starts[++lines] = count;

  // Flexible lengths, then each item's cross size at its target.
  for (std::uint32_t l = 0; l < lines; ++l) {
    const std::uint32_t first = starts[l];
    const std::uint32_t end = starts[l + 1];
    const float gaps = c.main_gap * static_cast<float>(end - first - 1);
    float line_main = e;
    if (e < 0) {
      line_main = gaps;
      for (std::uint32_t i = first; i < end; ++i) line_main += outer_main(items[i], items[i].hypothetical);
    }
    flex_resolve_lengths(items, first, end, line_main, c.main_gap, e >= 0);
    float remaining = line_main - gaps;
    std::uint32_t auto_margins = 0;
    for (std::uint32_t i = first; i < end; ++i) {
      remaining -= outer_main(items[i], items[i].target);
      auto_margins += items[i].auto_margin[FLEX_MAIN_START] + items[i].auto_margin[FLEX_MAIN_END];
    }
    // Auto margins take positive free space before justify-content does; zeroing remaining leaves
    // nothing for distribute later. The share goes into margin itself, so outer_main includes it
    // from here on.
    if (auto_margins > 0 && remaining > 0) {
      const float share = remaining / static_cast<float>(auto_margins);
      for (std::uint32_t i = first; i < end; ++i) {
        if (items[i].auto_margin[FLEX_MAIN_START]) items[i].margin[FLEX_MAIN_START] += share;
        if (items[i].auto_margin[FLEX_MAIN_END]) items[i].margin[FLEX_MAIN_END] += share;
      }
      remaining = 0;
    }
    line_free[l] = remaining;
    float cross = 0;
    for (std::uint32_t i = first; i < end; ++i) {
      FlexItem& it = items[i];
      // Measuring pass: the line's cross size must be known before stretching or aligning, so
      // final is false here.
      it.cross_size = lay.layout(lay.user, &it, it.target, it.definite_cross, false);
      cross = std::fmax(cross, outer_cross(it));
    }
    // A single-line (nowrap) container; a wrapping one with one line still aligns it.
    line_cross[l] = (!c.wrap && h >= 0) ? h : cross;
    result.main_extent = std::fmax(result.main_extent, line_main - remaining);
  }

  // Lines in the cross axis.
  float cross_start = 0;
  float cross_gap = c.cross_gap;
  if (h >= 0) {
    float total = c.cross_gap * static_cast<float>(lines - 1);
    for (std::uint32_t l = 0; l < lines; ++l) total += line_cross[l];
    const float d = h - total;
    if (d > 0) {
      // Stretching splits the spare height evenly: lines of 20 and 40 with gap 10 in a height of
      // 100 leave 30 and become 35 and 55. Other keywords move the lines apart and keep their
      // sizes. A nowrap line already equals h, so nothing is left over.
      if (c.align_content == KW_NORMAL || c.align_content == KW_STRETCH) {
        for (std::uint32_t l = 0; l < lines; ++l) line_cross[l] += d / static_cast<float>(lines);
      } else {
        float extra = 0;
        distribute(c.align_content, d, lines, &cross_start, &extra);
        cross_gap += extra;
      }
    }
  }

  float line_pos = cross_start;
  for (std::uint32_t l = 0; l < lines; ++l) {
    const std::uint32_t first = starts[l];
    const std::uint32_t end = starts[l + 1];
    // Cross axis.
    for (std::uint32_t i = first; i < end; ++i) {
      FlexItem& it = items[i];
      float offset = 0;
      // An item that already fills its line needs no forced cross size and takes the other branch,
      // which still runs the final layout.
      if (stretches(it) && outer_cross(it) != line_cross[l]) {
        const float cross = std::fmax(0.0f, line_cross[l] - it.margin[FLEX_CROSS_START] - it.margin[FLEX_CROSS_END]);
        it.cross_size = lay.layout(lay.user, &it, it.target, cross, true);
      } else {
        it.cross_size = lay.layout(lay.user, &it, it.target, it.definite_cross, true);
        // Can be negative for an item larger than its line; centering then overflows equally on
        // both sides.
        const float free = line_cross[l] - outer_cross(it);
        const bool auto_start = it.auto_margin[FLEX_CROSS_START] != 0;
        const bool auto_end = it.auto_margin[FLEX_CROSS_END] != 0;
        if (auto_start || auto_end) {
          offset = auto_start && auto_end ? free / 2 : auto_start ? free : 0.0f;
        } else if (it.align == KW_CENTER) {
          offset = free / 2;
        } else if (it.align == KW_FLEX_END) {
          offset = free;
        }
      }
      it.cross_pos = line_pos + c.cross_offset + offset + it.margin[FLEX_CROSS_START];
    }
    // Main axis.
    float pos = 0;
    float extra = 0;
    const float free = line_free[l];
    if (free > 0) {
      const std::uint8_t keyword = c.reverse ? reversed_justify(c.justify_content) : c.justify_content;
      distribute(keyword, free, end - first, &pos, &extra);
    }
    for (std::uint32_t i = first; i < end; ++i) {
      FlexItem& it = items[i];
      // Positions are border-box offsets, so the item's own start margin is added here while pos
      // steps by whole outer sizes.
      it.main_pos = pos + c.main_offset + it.margin[FLEX_MAIN_START];
      pos += outer_main(it, it.target) + c.main_gap + extra;
    }
    result.cross_extent += line_cross[l] + (l + 1 < lines ? c.cross_gap : 0.0f);
    line_pos += line_cross[l] + cross_gap;
  }
  return result;
}

}  // namespace tui
