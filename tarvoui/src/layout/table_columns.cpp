// The table grid (slot assignment) and column widths: measuring and distributing.
#include <charconv>
#include <cmath>

#include "layout/table.hpp"

namespace tui {

// Places table cells into a grid and works out how wide its columns are and where they start. The
// steps build on each other: assign_table_slots fixes the columns and trims spans,
// measure_table_columns merges the cells' needs into the columns, distribute_table_columns shares
// out the table width, and position_table_columns turns widths into x positions. All of them work
// on the TableStructure passed in, and the last three cover only the first used_columns columns.
std::int32_t parse_span(const char* text, std::uint32_t length, bool zero_is_one) {
  if (!text) return 1;
  const char* end = text + length;
  while (text < end && (*text == ' ' || *text == '\t' || *text == '\n')) ++text;
  std::int64_t v = 0;
  // Reading stops at the first character that is not part of the number, so "3px" gives 3, while
  // text without a number ends up as 1.
  const auto r = std::from_chars(text, end, v);
  if (r.ec == std::errc::result_out_of_range) return v < 0 ? 1 : INT32_MAX;
  if (r.ec != std::errc{} || v < 0) return 1;
  // A row span may stay 0: assign_table_slots stretches such a cell to the last row.
  if (v == 0) return zero_is_one ? 1 : 0;
  return v > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(v);
}

std::int32_t table_column_count(std::int64_t widest, std::int64_t extra) {
  const std::int64_t n = widest + extra;
  if (n < 1) return 1;
  return n > TABLE_MAX_COLUMNS ? TABLE_MAX_COLUMNS : static_cast<std::int32_t>(n);
}

// Cells have to come in row order, because a cell with a row span also marks slots in later rows.
// With A (rowspan 2) and B in row 0, A takes column 0 of both rows and B column 1; C in row 1 then
// finds column 0 taken and starts in column 1.
void assign_table_slots(TableStructure* table) {
  const std::int32_t rows = static_cast<std::int32_t>(table->row_count);
  const std::int32_t cols = table->column_count;
  table->used_columns = 0;
  std::int32_t dropped_row = -1;  // a row whose remaining cells found no slot
  for (std::uint32_t i = 0; i < table->cell_count; ++i) {
    TableCell& c = table->cells[i];
    c.column = -1;
    if (c.row < 0 || c.row >= rows || c.row == dropped_row) continue;
    std::int32_t* row_slots = table->slots + static_cast<std::int64_t>(c.row) * TABLE_MAX_COLUMNS;
    std::int32_t col = 0;
    while (col < cols && row_slots[col] != 0) ++col;
    if (col >= cols) {
      dropped_row = c.row;
      continue;
    }
    c.column = col;
    if (c.column_span < 1) c.column_span = 1;
    // The column span is cut at the grid edge and the row span at the last row, so the loops below
    // stay inside the slots array.
    if (c.column_span > cols - col) c.column_span = cols - col;
    if (c.row_span < 1 || c.row_span > rows - c.row) c.row_span = rows - c.row;
    for (std::int32_t r = c.row; r < c.row + c.row_span; ++r) {
      for (std::int32_t k = col; k < col + c.column_span; ++k) {
        table->slots[static_cast<std::int64_t>(r) * TABLE_MAX_COLUMNS + k] = static_cast<std::int32_t>(i) + 1;
      }
    }
    if (col + c.column_span > table->used_columns) table->used_columns = col + c.column_span;
  }
}

// Cells dropped by assign_table_slots fail here through their column of -1. The sums are 64-bit so
// that a large span cannot overflow.
bool table_cell_valid(const TableStructure* table, const TableCell& cell) {
  return cell.row >= 0 && cell.column >= 0 && cell.row_span >= 1 && cell.column_span >= 1 &&
         static_cast<std::int64_t>(cell.row) + cell.row_span <= static_cast<std::int64_t>(table->row_count) &&
         static_cast<std::int64_t>(cell.column) + cell.column_span <= TABLE_MAX_COLUMNS;
}

float width_attribute_max(float min, float max, float attribute) { return std::fmax(min, min - max + attribute); }

// Fixed mode looks only at single-column cells of the first row. Otherwise single-column cells are
// merged first and spanning cells second, because a spanning cell adds only what its columns still
// lack.
void measure_table_columns(TableStructure* table, bool fixed_mode) {
  const std::int32_t n = table->used_columns;
  if (fixed_mode) {
    for (std::uint32_t i = 0; i < table->cell_count; ++i) {
      const TableCell& c = table->cells[i];
      if (!table_cell_valid(table, c) || c.row != 0 || c.column_span != 1 || c.column >= n) continue;
      if (c.fixed_width >= 0) table->columns[c.column].fixed = c.fixed_width;
      else if (c.percent > 0) table->columns[c.column].percent = c.percent;
    }
  } else {
    for (std::uint32_t i = 0; i < table->cell_count; ++i) {
      TableCell& c = table->cells[i];
      if (!table_cell_valid(table, c)) continue;
      // Replaces max_width with a value computed from it, so a second run over the same cells
      // would give another result.
      if (c.auto_width && c.width_attribute > 0) c.max_width = width_attribute_max(c.min_width, c.max_width, c.width_attribute);
      if (c.column_span != 1 || c.column >= n) continue;
      TableColumn& col = table->columns[c.column];
      col.min = std::fmax(col.min, c.min_width);
      col.max = std::fmax(col.max, c.max_width);
      if (c.fixed_width >= 0) col.fixed = std::fmax(col.fixed, c.max_width);
      else if (c.percent > 0) col.percent = std::fmax(col.percent, c.percent);
    }
    for (std::uint32_t i = 0; i < table->cell_count; ++i) {
      const TableCell& c = table->cells[i];
      if (!table_cell_valid(table, c) || c.column_span < 2 || c.column + c.column_span > n) continue;
      float sum_min = 0;
      float sum_max = 0;
      for (std::int32_t k = c.column; k < c.column + c.column_span; ++k) {
        sum_min += table->columns[k].min;
        sum_max += table->columns[k].max;
      }
      // The spacing between spanned columns already serves the cell. A minimum of 210 over two
      // columns of 60 and 80 with spacing 10 lacks 60, so each column grows by 30, to 90 and 110.
      const float gaps = static_cast<float>(c.column_span - 1) * table->spacing_h;
      const float add_min = (c.min_width - gaps - sum_min) / static_cast<float>(c.column_span);
      const float add_max = (c.max_width - gaps - sum_max) / static_cast<float>(c.column_span);
      for (std::int32_t k = c.column; k < c.column + c.column_span; ++k) {
        TableColumn& col = table->columns[k];
        if (add_min > 0) col.min += add_min;
        if (add_max > 0) col.max += add_max;
        col.max = std::fmax(col.max, col.min);
      }
    }
  }
  for (std::int32_t k = 0; k < n; ++k) {
    TableColumn& col = table->columns[k];
    // A fixed column cannot be narrower than its content, and its maximum follows the fixed width.
    if (col.fixed > 0) {
      col.fixed = std::fmax(col.fixed, col.min);
      col.max = col.fixed;
    }
    col.max = std::fmax(col.max, col.min);
  }
}

void distribute_table_columns(TableStructure* table, float content_width, bool fixed_mode) {
  const std::int32_t n = table->used_columns;
  if (n <= 0) return;
  // There is a gap before, between and after the columns: three columns with spacing 2 lose 8.
  const float W = std::fmax(0.0f, content_width - static_cast<float>(n + 1) * table->spacing_h);
  float given = 0;
  int autos = 0;
  float smin = 0;
  float smax = 0;
  for (std::int32_t k = 0; k < n; ++k) {
    TableColumn& c = table->columns[k];
    // Percent goes before fixed when a column has both, and it counts from W, which already
    // excludes the spacing.
    if (c.percent > 0) c.width = std::fmax(c.min, c.percent * W / 100.0f);
    else if (c.fixed > 0) c.width = c.fixed;
    else {
      c.width = 0;
      ++autos;
      smin += c.min;
      smax += c.max;
      continue;
    }
    given += c.width;
  }
  // May be negative when percent and fixed columns ask for too much; they are not shrunk.
  const float R = W - given;
  auto is_auto = [](const TableColumn& c) { return !(c.percent > 0) && !(c.fixed > 0); };
  if (fixed_mode) {
    if (autos > 0) {
      // Content plays no part in fixed mode: auto columns get equal shares, or 0 when nothing is
      // left.
      const float share = R > 0 ? R / static_cast<float>(autos) : 0.0f;
      for (std::int32_t k = 0; k < n; ++k) {
        if (is_auto(table->columns[k])) table->columns[k].width = share;
      }
    } else if (R > 0) {
      for (std::int32_t k = 0; k < n; ++k) table->columns[k].width += R / static_cast<float>(n);
    }
    return;
  }
  if (autos > 0) {
    for (std::int32_t k = 0; k < n; ++k) {
      TableColumn& c = table->columns[k];
      if (!is_auto(c)) continue;
      // Auto columns with minimums 50 and 100 and maximums 100 and 200: for R 450 the surplus is
      // shared by maximum, giving 150 and 300. For R 210 they grow from their minimums by their
      // flexibility, giving 70 and 140. Below 150 they keep their minimums and overflow.
      if (smax <= R) {
        c.width = smax > 0 ? c.max + c.max * (R - smax) / smax : (R - smax) / static_cast<float>(autos);
      } else if (smin <= R) {
        c.width = c.min + (smax > smin ? (c.max - c.min) * (R - smin) / (smax - smin) : 0.0f);
      } else {
        c.width = c.min;
      }
    }
    return;
  }
  if (R <= 0) return;
  float percent_widths = 0;
  for (std::int32_t k = 0; k < n; ++k) {
    if (table->columns[k].percent > 0) percent_widths += table->columns[k].width;
  }
  // Without auto columns the surplus goes to percent columns by width, and fixed ones keep theirs:
  // widths 50 and 150 with R 100 become 75 and 225.
  if (percent_widths > 0) {
    const float base = percent_widths;
    for (std::int32_t k = 0; k < n; ++k) {
      TableColumn& c = table->columns[k];
      if (c.percent > 0) c.width += R * c.width / base;
    }
  } else {
    for (std::int32_t k = 0; k < n; ++k) table->columns[k].width += R / static_cast<float>(n);
  }
}

float position_table_columns(TableStructure* table, bool rtl) {
  const std::int32_t n = table->used_columns;
  float x = table->spacing_h;
  for (std::int32_t k = 0; k < n; ++k) {
    table->columns[k].x = x;
    x += table->columns[k].width + table->spacing_h;
  }
  const float extent = x;
  if (rtl) {
    // Mirrors the positions within the extent. Widths 50 and 30 with spacing 2 start at 2 and 54
    // in an extent of 86; mirrored they start at 34 and 2.
    for (std::int32_t k = 0; k < n; ++k) table->columns[k].x = extent - table->columns[k].x - table->columns[k].width;
  }
  return extent;
}

int collapsed_border_winner(const BorderCandidate* candidates, int count) {
  int best = -1;
  float best_width = -1;
  for (int i = 0; i < count; ++i) {
    const float w = candidates[i].style_none ? 0.0f : candidates[i].width;
    // The strict comparison keeps the earlier candidate on ties, and starting from -1 lets one of
    // width 0 win.
    if (w > best_width) {
      best = i;
      best_width = w;
    }
  }
  return best;
}

}  // namespace tui
