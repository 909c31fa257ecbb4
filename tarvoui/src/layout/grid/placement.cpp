// Line resolution and sparse automatic placement: the cursor only moves forward, so holes
// left behind are never back-filled.
#include "layout/grid/placement.hpp"

#include <algorithm>
#include <cstring>

namespace tui {
namespace {

// A row-major matrix with one byte per cell, set once an item covers it. The two methods treat the
// edges differently: free refuses a range that leaves the matrix, while mark cuts it off there.
struct Occupancy {
  std::uint8_t* cells;
  std::uint64_t columns, rows;
  bool free(std::uint64_t r, std::uint64_t rs, std::uint64_t c, std::uint64_t cs) const {
    if (r + rs > rows || c + cs > columns) return false;
    for (std::uint64_t y = r; y < r + rs; ++y) {
      for (std::uint64_t x = c; x < c + cs; ++x) {
        if (cells[y * columns + x]) return false;
      }
    }
    return true;
  }
  void mark(std::uint64_t r, std::uint64_t rs, std::uint64_t c, std::uint64_t cs) {
    for (std::uint64_t y = r; y < r + rs && y < rows; ++y) {
      for (std::uint64_t x = c; x < c + cs && x < columns; ++x) cells[y * columns + x] = 1;
    }
  }
};

// With an automatic start, end already holds the span, so nothing is subtracted.
std::int32_t span_of(std::int32_t start, std::int32_t end) { return start < 0 ? end : end - start; }

// Both starts must be resolved first: the casts to unsigned would turn a start of -1 into a huge
// index.
void mark_item(Occupancy& occupancy, const GridItem& item) {
  occupancy.mark(static_cast<std::uint64_t>(item.row_start), static_cast<std::uint64_t>(item.row_end - item.row_start),
                 static_cast<std::uint64_t>(item.column_start),
                 static_cast<std::uint64_t>(item.column_end - item.column_start));
}

}  // namespace

// Turns one-based lines into a zero-based start and exclusive end, or into -1 and a span when
// neither value names a line.
void resolve_grid_lines(std::int32_t a, std::int32_t b, std::int32_t* start_index, std::int32_t* end_or_span) {
  std::int32_t start = a >= 1 ? a - 1 : -1;
  std::int32_t span = 1;
  if (b <= 0) {
    // No end line: the span comes from the end value, or from the start value when the end is
    // auto. Start 2 with end -3 gives 1 to 4; -2 with 0 gives an automatic start and span 2.
    span = b < 0 ? -b : (a < 0 ? -a : 1);
  } else if (a >= 1) {
    span = std::max(1, b - a);
  } else {
    span = a < 0 ? -a : 1;
    // Only the end line is known, so the start is counted back from it: start -2 with end 5 gives
    // 2 to 4.
    start = std::max(0, b - 1 - span);
  }
  *start_index = start;
  *end_or_span = start < 0 ? span : start + span;
}

// An insertion sort; the strict comparison keeps items of equal order in document order, which
// automatic placement relies on.
void sort_grid_items(GridItem* items, std::uint32_t count) {
  for (std::uint32_t i = 1; i < count; ++i) {
    const GridItem moving = items[i];
    std::uint32_t j = i;
    while (j > 0 && items[j - 1].order > moving.order) {
      items[j] = items[j - 1];
      --j;
    }
    items[j] = moving;
  }
}

// Fully placed items claim cells first, then those with only a row, then the rest, so automatic
// items flow around the fixed ones. Failure is reported before any start is assigned.
bool place_grid_items(Arena* arena, GridItem* items, std::uint32_t count, std::uint32_t explicit_columns,
                      std::uint32_t* out_columns, std::uint32_t* out_rows) {
  std::uint64_t columns = std::max<std::uint64_t>(explicit_columns, 1);
  std::uint64_t capacity = 1;
  std::uint64_t auto_spans = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    const GridItem& it = items[i];
    if (it.column_start >= 0) columns = std::max<std::uint64_t>(columns, static_cast<std::uint64_t>(it.column_end));
    if (it.row_start >= 0) capacity = std::max<std::uint64_t>(capacity, static_cast<std::uint64_t>(it.row_end));
    else auto_spans += static_cast<std::uint64_t>(it.row_end);
  }
  columns = std::min<std::uint64_t>(columns, GRID_MAX_TRACKS);
  // Leaves room for the automatic items stacked below the last placed row: a row end of 3 and
  // automatic spans of 1 and 2 give 6 rows.
  capacity += auto_spans;
  for (std::uint32_t i = 0; i < count; ++i) {
    GridItem& it = items[i];
    // A span wider than the grid could not fit in any row, so span 5 in 3 columns becomes 3.
    if (it.column_start < 0) it.column_end = std::min<std::int32_t>(it.column_end, static_cast<std::int32_t>(columns));
  }
  // Dividing tests the size without forming a product that might overflow; columns is at least 1
  // here.
  if (capacity > ARENA_MAX_REQUEST / columns) return false;
  Occupancy m{static_cast<std::uint8_t*>(arena_calloc(arena, capacity * columns, 1)), columns, capacity};
  if (!m.cells) return false;

  for (std::uint32_t i = 0; i < count; ++i) {
    GridItem& it = items[i];
    // The flags record which axes were given, because the passes below overwrite the starts.
    it.column_placed = it.column_start >= 0;
    it.row_placed = it.row_start >= 0;
    if (it.column_placed && it.row_placed) mark_item(m, it);
  }
  // Row given, column automatic: the first column where the span is free in those rows.
  for (std::uint32_t i = 0; i < count; ++i) {
    GridItem& it = items[i];
    if (!it.row_placed || it.column_placed) continue;
    const std::int32_t span = it.column_end;
    const auto rs = static_cast<std::uint64_t>(it.row_end - it.row_start);
    // If no gap is wide enough, the item stays at column 0 and overlaps what is there.
    std::int32_t found = 0;
    for (std::int32_t c = 0; c + span <= static_cast<std::int32_t>(columns); ++c) {
      if (m.free(static_cast<std::uint64_t>(it.row_start), rs, static_cast<std::uint64_t>(c),
                 static_cast<std::uint64_t>(span))) {
        found = c;
        break;
      }
    }
    it.column_start = found;
    it.column_end = found + span;
    it.column_placed = 1;
    mark_item(m, it);
  }
  // The rest, in order, behind a cursor that only moves forward.
  std::uint64_t cursor_row = 0;
  std::uint64_t cursor_column = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    GridItem& it = items[i];
    if (it.row_placed) continue;
    const auto rs = static_cast<std::uint64_t>(it.row_end);
    std::uint64_t r = cursor_row;
    if (!it.column_placed) {
      const auto cs = static_cast<std::uint64_t>(it.column_end);
      std::uint64_t c = cursor_column;
      while (r + rs <= capacity) {
        // A span that would cross the right edge moves to the next row: in 3 columns, span 2 at
        // column 2 restarts at column 0 one row down.
        if (c + cs > columns) {
          ++r;
          c = 0;
          continue;
        }
        if (m.free(r, rs, c, cs)) break;
        ++c;
      }
      it.column_start = static_cast<std::int32_t>(c);
      it.column_end = static_cast<std::int32_t>(c + cs);
    } else {
      const auto c = static_cast<std::uint64_t>(it.column_start);
      const auto cs = static_cast<std::uint64_t>(span_of(it.column_start, it.column_end));
      // A given column left of the cursor has been passed in this row, so the search starts one
      // row lower.
      if (c < cursor_column) ++r;
      while (r + rs <= capacity && !m.free(r, rs, c, cs)) ++r;
    }
    // Keeps the item inside the matrix when the search ran out of rows. The span fits, because
    // capacity includes it.
    if (r + rs > capacity) r = capacity - rs;
    it.row_start = static_cast<std::int32_t>(r);
    it.row_end = static_cast<std::int32_t>(r + rs);
    it.row_placed = it.column_placed = 1;
    mark_item(m, it);
    // The cursor stays on the item's first row, even for a tall item, so the next one may sit
    // beside it.
    cursor_row = r;
    cursor_column = static_cast<std::uint64_t>(it.column_end);
  }

  std::int32_t rows = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    GridItem& it = items[i];
    // Track arrays end at the maximum; what lies beyond shares the last track.
    const auto last = static_cast<std::int32_t>(GRID_MAX_TRACKS);
    // An item on rows 130 to 132 ends up on 127 to 128, so callers can index the track arrays
    // directly.
    it.row_start = std::min(it.row_start, last - 1);
    it.row_end = std::clamp(it.row_end, it.row_start + 1, last);
    it.column_start = std::min(it.column_start, static_cast<std::int32_t>(columns) - 1);
    it.column_end = std::clamp(it.column_end, it.column_start + 1, static_cast<std::int32_t>(columns));
    rows = std::max(rows, it.row_end);
  }
  *out_columns = static_cast<std::uint32_t>(columns);
  *out_rows = static_cast<std::uint32_t>(rows);
  return true;
}

}  // namespace tui
