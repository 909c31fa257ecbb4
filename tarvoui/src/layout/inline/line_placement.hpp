// Placement of broken lines into boxes.
#pragma once

#include "layout/inline/line_layout.hpp"

namespace tui {

struct PlacementFrame {
  float left, top;  // the run's origin in the container's border box
};

// A new number for the boxes one inline layout resets.
std::uint32_t next_inline_generation();
void place_lines(LineState& state, const PlacementFrame& frame);

}  // namespace tui
