// Grid track lists and track sizing: auto-repeat expansion, track set-up from sizing values,
// intrinsic contributions of the items and the sizing of one axis.
#pragma once

#include <cstdint>

#include "css/values.hpp"
#include "layout/grid/placement.hpp"

namespace tui {

inline constexpr float GRID_INFINITE = 1e9f;

struct GridTrackState {
  CssLength min, max;
  float min_contribution, max_contribution;
  float base, limit;  // limit GRID_INFINITE: none
  float size, start, end;
  float flex, flex_candidate;
  std::uint8_t flexible, fixed_min, fixed_max, fixed, auto_max, empty, collapsed, frozen;
  bool auto_fit;  // from an auto-fit repeat: collapses when empty
};

// Copies the list into out (at most max_out entries) with an auto repeat expanded against the
// axis size (-1: indefinite, one repetition). em sizes are multiples of font_size.
std::uint32_t expand_track_list(const GridTrack* list, std::uint32_t count, float axis_size, float gap,
                                float font_size, GridTrack* out, std::uint32_t max_out);

// Sets up count tracks: the expanded list first, then copies of the auto track.
void init_tracks(GridTrackState* tracks, std::uint32_t count, const GridTrack* list, std::uint32_t list_count,
                 const GridTrack& auto_track, float axis_size, float font_size);

// One item's contribution along an axis: the tracks [start, end) and its min and max sizes.
struct GridContribution {
  std::int32_t start, end;
  float min, max;
};

// Single-track contributions, base sizes and growth limits, then the spanning items.
void apply_contributions(GridTrackState* tracks, std::uint32_t count, const GridContribution* items,
                         std::uint32_t item_count, float axis_size, float gap);

// Spreads one spanning item's contributions over its tracks.
void distribute_span(GridTrackState* tracks, std::int32_t start, std::int32_t end, float min, float max,
                     float gap);

// Final sizes for an axis of size axis_size (-1: indefinite); returns gaps plus sizes.
float size_tracks(GridTrackState* tracks, std::uint32_t count, float axis_size, float gap,
                  std::uint8_t content_alignment);

}  // namespace tui
