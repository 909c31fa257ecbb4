// Track sizing: fixed sizes, intrinsic contributions, growth up to the limits, flexible
// tracks and the stretching of auto tracks.
#include "layout/grid/track_sizing.hpp"

#include <algorithm>
#include <cmath>

#include "layout/layout.hpp"

namespace tui {
namespace {

// A sizing value in px, or -1 when it is not a fixed length against this axis size.
float fixed_value(const CssLength& length, float axis_size, float font_size) {
  if (!std::isfinite(length.value)) return -1;
  switch (length_unit(length)) {
    case UNIT_PX: return length.value;
    case UNIT_EM: return length.value * font_size;
    // A percentage of an unknown size is not fixed, so the track is then sized from its content.
    case UNIT_PERCENT: return axis_size >= 0 ? length.value * axis_size / 100.0f : -1.0f;
    case UNIT_PX_PERCENT: return std::fmax(0.0f, resolve_length(length, axis_size, 0));
    default: return -1;
  }
}

// The size a track counts with when the repeat count is worked out.
float repeat_size(const GridTrack& track, float axis_size, float font_size) {
  // The minimum counts when it is a plain length or percentage, otherwise the maximum does;
  // anything without a fixed size counts as 0.
  const std::uint32_t u = length_unit(track.min);
  const bool min_sized = u == UNIT_PX || u == UNIT_PERCENT || u == UNIT_EM;
  const float v = fixed_value(min_sized ? track.min : track.max, axis_size, font_size);
  return v > 0 ? v : 0.0f;
}

bool finite_limit(float limit) { return limit < GRID_INFINITE; }

// Shares free space equally among tracks below their limits and hands on what full tracks cannot
// take. With 100 free and two tracks at 0 with limits 30 and 200, the first round gives 30 and 50,
// the second gives the other 20. The 0.001 margin stops rounding residue from keeping rounds
// going.
void grow_tracks(GridTrackState* tracks, std::uint32_t count, float* free) {
  for (std::uint32_t i = 0; i < count; ++i) tracks[i].frozen = 0;
  for (std::uint32_t round = 0; round <= count && *free > 0.001f; ++round) {
    std::uint32_t eligible = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
      const GridTrackState& t = tracks[i];
      if (!t.flexible && !t.collapsed && !t.frozen && t.limit - t.size > 0.001f) ++eligible;
    }
    if (eligible == 0) return;
    const float share = *free / static_cast<float>(eligible);
    float given = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
      GridTrackState& t = tracks[i];
      if (t.flexible || t.collapsed || t.frozen || !(t.limit - t.size > 0.001f)) continue;
      const float give = std::fmin(share, t.limit - t.size);
      t.size += give;
      given += give;
      if (t.limit - t.size <= 0.001f) t.frozen = 1;
    }
    *free -= given;
    if (!(given > 0)) return;
  }
}

}  // namespace

// Copies the list with its first unbroken run of repeated tracks multiplied to fill the axis. The
// copies keep their repeat_mode, from which init_tracks learns which tracks may collapse.
std::uint32_t expand_track_list(const GridTrack* list, std::uint32_t count, float axis_size, float gap, float font_size,
                                GridTrack* out, std::uint32_t max_out) {
  std::uint32_t first = count;
  std::uint32_t length = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (list[i].repeat_mode == 0) continue;
    if (first == count) first = i;
    if (i == first + length) ++length;
  }
  if (first == count) {
    const std::uint32_t n = std::min(count, max_out);
    for (std::uint32_t i = 0; i < n; ++i) out[i] = list[i];
    return n;
  }
  const std::uint32_t outside = count - length;
  // The tracks outside the run already fill the output, so the run is dropped and the others are
  // cut at max_out.
  if (outside >= max_out) {
    std::uint32_t n = 0;
    for (std::uint32_t i = 0; i < count && n < max_out; ++i) {
      if (list[i].repeat_mode == 0) out[n++] = list[i];
    }
    return n;
  }
  // One repetition stands when the axis size is unknown or less than two fit.
  std::uint64_t repeats = 1;
  if (axis_size >= 0) {
    float outside_sizes = 0;
    float group_sizes = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
      const float v = repeat_size(list[i], axis_size, font_size);
      // A repeated track counts at least 1 px, so the division below never divides by zero.
      if (i >= first && i < first + length) group_sizes += std::fmax(1.0f, v);
      else outside_sizes += v;
    }
    const float g = std::fmax(0.0f, gap);
    // The extra gap in the numerator offsets the one counted with every repeated track, since n
    // tracks have n - 1 gaps. For 500 px, a gap of 10 and one 100 px track, 510 / 110 gives 4.
    const double fit =
        std::floor((static_cast<double>(axis_size) - outside_sizes - static_cast<double>(outside) * g + g) /
                   (static_cast<double>(length) * g + group_sizes));
    const std::uint64_t most = (max_out - outside) / length;
    // The value is capped before the cast, since converting a double too large for the integer
    // type is undefined.
    if (std::isfinite(fit) && fit > 1) repeats = std::min<std::uint64_t>(most, static_cast<std::uint64_t>(std::fmin(fit, 1e6)));
    if (repeats < 1) repeats = 1;
  }
  std::uint32_t n = 0;
  for (std::uint32_t i = 0; i < first && n < max_out; ++i) out[n++] = list[i];
  for (std::uint64_t r = 0; r < repeats; ++r) {
    for (std::uint32_t k = 0; k < length && n < max_out; ++k) out[n++] = list[first + k];
  }
  for (std::uint32_t i = first + length; i < count && n < max_out; ++i) out[n++] = list[i];
  return n;
}

// First step of sizing an axis, followed by apply_contributions and then size_tracks. Tracks past
// the end of the list take auto_track.
void init_tracks(GridTrackState* tracks, std::uint32_t count, const GridTrack* list, std::uint32_t list_count,
                 const GridTrack& auto_track, float axis_size, float font_size) {
  for (std::uint32_t i = 0; i < count; ++i) {
    const GridTrack& src = i < list_count ? list[i] : auto_track;
    GridTrackState& t = tracks[i];
    t = GridTrackState{};
    t.min = src.min;
    t.max = src.max;
    t.auto_fit = src.repeat_mode == 2;
    // Every track starts empty; the contributions clear this, and size_tracks collapses auto-fit
    // tracks still marked.
    t.empty = 1;
    const float mn = fixed_value(src.min, axis_size, font_size);
    t.fixed_min = mn >= 0;
    t.base = t.fixed_min ? mn : 0.0f;
    t.limit = GRID_INFINITE;
    const std::uint32_t max_unit = length_unit(src.max);
    if (max_unit == UNIT_FR) {
      t.flexible = 1;
      t.flex = std::isfinite(src.max.value) && src.max.value > 0 ? src.max.value : 0.0f;
    } else {
      const float mx = fixed_value(src.max, axis_size, font_size);
      t.fixed_max = mx >= 0;
      if (t.fixed_max) t.limit = mx;
    }
    t.fixed = t.fixed_min && t.fixed_max && t.base == t.limit;
    // A percentage maximum on an unknown axis behaves as auto.
    t.auto_max = max_unit == UNIT_AUTO || (max_unit == UNIT_PERCENT && axis_size < 0);
    // The minimum wins over a smaller maximum: a base of 200 with a maximum of 100 gets a limit of
    // 200.
    t.limit = std::fmax(t.limit, t.base);
  }
}

// Handles an item over two or more tracks by adding only what they lack, so their bases must
// already reflect the single-track items.
void distribute_span(GridTrackState* tracks, std::int32_t start, std::int32_t end, float min_contribution,
                     float max_contribution, float gap) {
  const float gaps = gap * static_cast<float>(end - start - 1);
  float bases = gaps;
  float limits = gaps;
  float flex_sum = 0;
  float nonflex = 0;
  float flex_bases = 0;
  std::int32_t flexible = 0;
  std::int32_t last = -1;
  for (std::int32_t i = start; i < end; ++i) {
    GridTrackState& t = tracks[i];
    t.empty = 0;
    bases += t.base;
    limits += t.limit;
    if (t.flexible) {
      ++flexible;
      flex_sum += t.flex;
      flex_bases += t.base;
    } else {
      nonflex += t.base;
      if (!t.fixed) last = i;
    }
  }
  if (flexible == 0) {
    // With only fixed tracks in the span there is nothing to grow, and the item overflows.
    if (last < 0) return;
    GridTrackState& t = tracks[last];
    // The last track that is not fixed takes the whole shortfall. Bases 50 and 60 with a gap of 10
    // make 120, so a minimum of 150 raises the second base to 90.
    if (min_contribution > bases) t.base += min_contribution - bases;
    if (finite_limit(t.limit) && max_contribution > limits) t.limit += max_contribution - limits;
    t.limit = std::fmax(t.limit, t.base);
    return;
  }
  // When the span has flexible tracks, they alone absorb the shortfall, in proportion to flex. A
  // minimum of 300 over a 100 px track and empty 1fr and 3fr tracks adds 50 and 150.
  const float extra = min_contribution - gaps - nonflex - flex_bases;
  if (extra > 0) {
    for (std::int32_t i = start; i < end; ++i) {
      GridTrackState& t = tracks[i];
      if (!t.flexible) continue;
      t.base += flex_sum > 0 ? extra * t.flex / flex_sum : extra / static_cast<float>(flexible);
    }
  }
  // The fr size at which the item would reach its maximum; size_tracks uses it when the axis is
  // indefinite. A maximum of 500 in the same span gives 400 / 4 = 100.
  const float candidate = (max_contribution - gaps - nonflex) / std::fmax(1.0f, flex_sum);
  for (std::int32_t i = start; i < end; ++i) {
    if (tracks[i].flexible) tracks[i].flex_candidate = std::fmax(tracks[i].flex_candidate, candidate);
  }
}

// Single-track items set the bases and limits first; spanning items then add to them in list
// order. Reversing the two would lose the spanning sizes, as the middle loop assigns base and
// limit afresh.
void apply_contributions(GridTrackState* tracks, std::uint32_t count, const GridContribution* items,
                         std::uint32_t item_count, float axis_size, float gap) {
  for (std::uint32_t i = 0; i < item_count; ++i) {
    const GridContribution& c = items[i];
    if (c.end - c.start != 1 || c.start < 0 || static_cast<std::uint32_t>(c.start) >= count) continue;
    GridTrackState& t = tracks[c.start];
    t.min_contribution = std::fmax(t.min_contribution, c.min);
    t.max_contribution = std::fmax(t.max_contribution, c.max);
    t.empty = 0;
  }
  for (std::uint32_t i = 0; i < count; ++i) {
    GridTrackState& t = tracks[i];
    if (!t.fixed_min) t.base = length_unit(t.min) == UNIT_MAX_CONTENT ? t.max_contribution : t.min_contribution;
    if (!t.fixed_max && !t.flexible) {
      const std::uint32_t u = length_unit(t.max);
      if (u == UNIT_MIN_CONTENT) {
        t.limit = t.min_contribution;
      } else if (u == UNIT_FIT_CONTENT_PX || u == UNIT_FIT_CONTENT_PERCENT) {
        float x = GRID_INFINITE;
        if (u == UNIT_FIT_CONTENT_PX) x = t.max.value;
        else if (axis_size >= 0) x = t.max.value * axis_size / 100.0f;
        // Fit-content holds its argument between the two contributions. An argument of 200 gives
        // 200 for 80 and 300, 150 for 80 and 150, and 250 for 250 and 300. A percentage on an
        // unknown axis leaves x infinite, so the maximum contribution wins.
        t.limit = std::fmin(std::fmax(x, t.min_contribution), t.max_contribution);
      } else {
        t.limit = t.max_contribution;
      }
    }
    t.limit = std::fmax(t.limit, t.base);
  }
  for (std::uint32_t i = 0; i < item_count; ++i) {
    const GridContribution& c = items[i];
    if (c.end - c.start < 2 || c.start < 0 || static_cast<std::uint32_t>(c.end) > count) continue;
    distribute_span(tracks, c.start, c.end, c.min, c.max, gap);
  }
}

// Writes only sizes and working flags, leaving base and limit alone, so a caller may run it again
// with another axis size. The returned total counts gaps between open tracks only.
float size_tracks(GridTrackState* tracks, std::uint32_t count, float axis_size, float gap, std::uint8_t alignment) {
  std::uint32_t open = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    GridTrackState& t = tracks[i];
    t.collapsed = t.auto_fit && t.empty;
    if (!t.collapsed) ++open;
  }
  const float gaps = open > 1 ? gap * static_cast<float>(open - 1) : 0.0f;
  // With no definite size there is no space to share: plain tracks go to their limit, and the fr
  // size is the largest any flexible track or spanning item asks for. Maxima of 300 in 2fr and 100
  // in 1fr give an fr of 150, so sizes of 300 and 150.
  if (axis_size < 0) {
    float fr = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
      const GridTrackState& t = tracks[i];
      if (!t.flexible || t.collapsed) continue;
      fr = std::fmax(fr, t.max_contribution / std::fmax(1.0f, t.flex));
      fr = std::fmax(fr, t.flex_candidate);
    }
    for (std::uint32_t i = 0; i < count; ++i) {
      GridTrackState& t = tracks[i];
      if (t.collapsed) t.size = 0;
      else if (t.flexible) t.size = std::fmax(t.base, fr * t.flex);
      else t.size = finite_limit(t.limit) ? t.limit : t.base;
    }
  } else {
    float free = axis_size - gaps;
    for (std::uint32_t i = 0; i < count; ++i) {
      GridTrackState& t = tracks[i];
      t.size = t.collapsed ? 0.0f : t.base;
      free -= t.size;
    }
    // Tracks that are not flexible grow to their limits first; flexible ones get only what is left
    // after that.
    if (free > 0) grow_tracks(tracks, count, &free);
    float space = axis_size - gaps;
    bool any_flexible = false;
    for (std::uint32_t i = 0; i < count; ++i) {
      GridTrackState& t = tracks[i];
      t.frozen = 0;
      if (t.collapsed) continue;
      if (t.flexible) any_flexible = true;
      else space -= t.size;
    }
    // A track whose base exceeds its share keeps the base and leaves the pool, and the fr size is
    // worked out again. In 300 px, two 1fr tracks with bases 200 and 0 start at 150; the first
    // freezes, and the second gets 100. Each repeated round freezes at least one track, so count +
    // 1 rounds are enough.
    if (any_flexible) {
      float fr = 0;
      for (std::uint32_t round = 0; round <= count; ++round) {
        float factors = 0;
        for (std::uint32_t i = 0; i < count; ++i) {
          if (tracks[i].flexible && !tracks[i].collapsed && !tracks[i].frozen) factors += tracks[i].flex;
        }
        // The divisor is at least 1, so factors adding up to less leave space unused: a lone 0.5fr
        // track in 300 px gets 150.
        fr = space / std::fmax(1.0f, factors);
        bool left = false;
        for (std::uint32_t i = 0; i < count; ++i) {
          GridTrackState& t = tracks[i];
          if (!t.flexible || t.collapsed || t.frozen || !(t.base > fr * t.flex)) continue;
          t.frozen = 1;
          space -= t.base;
          left = true;
        }
        if (!left) break;
      }
      for (std::uint32_t i = 0; i < count; ++i) {
        GridTrackState& t = tracks[i];
        if (!t.flexible || t.collapsed) continue;
        t.size = t.frozen ? t.base : std::fmax(t.base, fr * t.flex);
      }
    }
    if (alignment == KW_STRETCH || alignment == KW_NORMAL) {
      float left = axis_size - gaps;
      std::uint32_t autos = 0;
      for (std::uint32_t i = 0; i < count; ++i) {
        left -= tracks[i].size;
        if (tracks[i].auto_max && !tracks[i].collapsed) ++autos;
      }
      // Space still left goes in equal parts to the auto tracks, beyond their limits: 60 px over
      // two tracks adds 30 to each. Overfull axes have a negative remainder and are left alone.
      if (left > 0 && autos > 0) {
        for (std::uint32_t i = 0; i < count; ++i) {
          if (tracks[i].auto_max && !tracks[i].collapsed) tracks[i].size += left / static_cast<float>(autos);
        }
      }
    }
  }
  float total = gaps;
  for (std::uint32_t i = 0; i < count; ++i) total += tracks[i].size;
  return total;
}

}  // namespace tui
