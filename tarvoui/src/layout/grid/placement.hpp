// Grid items and their placement: line resolution and sparse, row-by-row automatic placement.
#pragma once

#include <cstdint>

#include "memory/arena.hpp"

struct tui_node;

namespace tui {

using Node = ::tui_node;

inline constexpr std::uint32_t GRID_MAX_TRACKS = 128;

struct GridItem {
  std::int16_t order;
  Node* node;
  bool anonymous_text;
  // 0-based, end exclusive; a start of -1 is auto and its end holds the span.
  std::int32_t column_start, column_end, row_start, row_end;
  std::uint8_t column_placed, row_placed;
  float margin[4];  // top, right, bottom, left
  float min_contribution, max_contribution;
};

// Start and end values as the style stores them (n >= 1 a line, -n a span of n, 0 auto).
void resolve_grid_lines(std::int32_t start, std::int32_t end, std::int32_t* start_index, std::int32_t* end_or_span);

// Stable sort by order.
void sort_grid_items(GridItem* items, std::uint32_t count);

// Places every auto item and returns the column count and the largest row end; false when the
// occupancy matrix cannot be had (nothing is placed then).
bool place_grid_items(Arena* arena, GridItem* items, std::uint32_t count, std::uint32_t explicit_columns,
                      std::uint32_t* columns, std::uint32_t* rows);

}  // namespace tui
