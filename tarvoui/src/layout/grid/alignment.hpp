// Grid alignment: track positions by the content-alignment keyword, and an item's size and
// offset inside its area by the self-alignment keyword.
#pragma once

#include <cstdint>

#include "layout/grid/track_sizing.hpp"

namespace tui {

// Start and end of every track; free space is axis_size - total when the axis size is definite.
void position_tracks(GridTrackState* tracks, std::uint32_t count, float axis_size, float total, float gap,
                     std::uint8_t alignment);

// baseline, self-start and start act as flex-start; end and self-end as flex-end.
std::uint8_t grid_self_alignment(std::uint8_t keyword);

// Width an item is laid out at: -1 when its width is set, the area for stretch, else its
// max-content width within the area (the dialect's normal is not stretch).
float item_stretch_width(bool width_auto, std::uint8_t alignment, float area_width, float max_content);

// Offset inside the area: half the free space for center, all of it for flex-end.
float grid_self_offset(std::uint8_t alignment, float area, float size);

}  // namespace tui
