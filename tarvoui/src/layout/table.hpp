// Table layout: the grid of rows and cells, column widths (automatic and fixed), row sizing
// and collapsed borders. The grid and column steps are pure functions over plain records so
// they can be checked on their own.
#pragma once

#include <cstdint>

#include "layout/layout.hpp"

namespace tui {

inline constexpr int TABLE_MAX_COLUMNS = 64;

struct TableCell {
  Node* node;
  std::int32_t row, column;  // column -1 until a slot is assigned
  std::int32_t row_span, column_span;
  float min_width, max_width;
  float width, height;
  // What the cell's own width asks for, read while measuring.
  float fixed_width;      // px border-box width, -1 none
  float percent;          // 0 none
  float width_attribute;  // "width" attribute, -1 none
  bool auto_width;
};

struct TableColumn {
  float min, max;
  float percent;  // 0 none
  float fixed;    // 0 none
  float width, x;
};

struct TableRow {
  Node* node;
  Node* group;  // null for a row directly in the table
  float specified_height;  // -1 none
  float height, y;
};

struct TableStructure {
  TableCell* cells;
  std::uint32_t cell_count;
  TableRow* rows;
  std::uint32_t row_count;
  std::int32_t* slots;  // row_count x TABLE_MAX_COLUMNS; 0 free, else cell index + 1
  TableColumn columns[TABLE_MAX_COLUMNS];
  std::int32_t column_count;  // grid width
  std::int32_t used_columns;
  Node* caption;
  bool collapsed;  // border-collapse: collapse
  float spacing_h, spacing_v;
};

// "colspan", "rowspan" and "span": decimal; negative or unparsable is 1, and so is 0 when
// zero_is_one (colspan, span).
std::int32_t parse_span(const char* text, std::uint32_t length, bool zero_is_one);
// Grid width from the widest row and the column spans of cells whose row span is not 1.
std::int32_t table_column_count(std::int64_t widest_row, std::int64_t rowspan_cells_span);
// Assigns slots row by row to cells that carry their row and requested spans; drops the cells
// that find no free slot (column stays -1) and sets used_columns. slots must be zeroed.
void assign_table_slots(TableStructure* table);
bool table_cell_valid(const TableStructure* table, const TableCell& cell);
// The max-content width of an auto-width cell with a positive "width" attribute.
float width_attribute_max(float min, float max, float attribute);
// Column mins, maxes, fixed widths and percentages from the cells' measurements.
void measure_table_columns(TableStructure* table, bool fixed_mode);
// Final column widths for content width cw.
void distribute_table_columns(TableStructure* table, float content_width, bool fixed_mode);
// Column x positions; returns the columns' extent E.
float position_table_columns(TableStructure* table, bool rtl);

struct BorderCandidate {
  float width;
  std::uint32_t colour;
  bool style_none;
};
// Index of the widest candidate (first on ties; none-style counts 0), or -1 when n is 0.
int collapsed_border_winner(const BorderCandidate* candidates, int count);

// From the document: the structure for a table of known width (or -1). False when its arrays
// could not be allocated (in the layout arena).
bool build_table(LayoutContext* layout, TableStructure* t, Node* table, float width);
// The four border widths and colours (top, right, bottom, left) a cell draws.
void resolve_collapsed_borders(const TableStructure* t, const TableCell& cell, const Node* table, float widths[4],
                               std::uint32_t colours[4]);
float layout_table(LayoutContext* layout, Node* table, float content_width, float content_height,
                   float available_height);
void table_intrinsic_widths(LayoutContext* layout, Node* table, float* min, float* max);

}  // namespace tui
