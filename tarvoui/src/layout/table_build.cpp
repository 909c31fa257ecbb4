// Builds a table's structure from the document (rows, cells, spans, col widths) and resolves
// the borders a cell draws when borders collapse.
#include <cmath>
#include <cstring>

#include "dom/dom.hpp"
#include "layout/table.hpp"

namespace tui {
namespace {

// Turns a table element into a TableStructure and settles which cell draws which collapsed border.
// build_table walks the rows twice through for_each_row, first to count and then to fill arrays
// from the layout arena; after that it has the slots assigned and reads the column widths.
// resolve_collapsed_borders works on the finished slots, looking up neighbours with cell_at and
// comparing the sides that meet at an edge.
std::uint8_t display_of(const Node* node) {
  return node->computed_style ? node->computed_style->layout.display : std::uint8_t{DISPLAY_NONE};
}

bool element_shown(const Node* node) {
  return node->kind == NODE_ELEMENT && node->computed_style && display_of(node) != DISPLAY_NONE;
}

// Any shown, in-flow element in a row counts as a cell, whatever its display value.
bool is_cell_node(const Node* node) { return element_shown(node) && !is_out_of_flow(node->computed_style); }

std::int32_t span_attribute(const Node* node, const char* name, bool zero_is_one) {
  const Atom a = atom_find(&node->document->atoms, name, std::strlen(name));
  if (!a) return 1;
  const Attribute* at = find_attribute(node, a);
  return at ? parse_span(at->value, at->value_length, zero_is_one) : 1;
}

// Gives -1 for a missing attribute, for zero and for text without a leading number. Trailing text
// is ignored, so "120px" reads as 120.
float number_attribute(const Node* node, const char* name) {
  const Atom a = atom_find(&node->document->atoms, name, std::strlen(name));
  const Attribute* at = a ? find_attribute(node, a) : nullptr;
  if (!at || !at->value) return -1;
  const std::int32_t v = parse_span(at->value, at->value_length, false);
  // parse_span maps garbage to 1; only a real leading number counts here.
  const char* p = at->value;
  while (*p == ' ') ++p;
  return (*p >= '0' && *p <= '9' && v > 0) ? static_cast<float>(v) : -1;
}

// Rows in document order: the table's own rows, then each row group's rows, as they come.
template <class F>
void for_each_row(Node* table, F visit) {
  // Counting and filling in build_table share this walk: the arrays are sized by the first visit,
  // so both must see the same rows in the same order.
  for (Node* c = table->first_child; c; c = c->next_sibling) {
    if (!element_shown(c) || is_out_of_flow(c->computed_style)) continue;
    const std::uint8_t d = display_of(c);
    if (d == DISPLAY_TABLE_ROW) {
      visit(c, static_cast<Node*>(nullptr));
    } else if (d == DISPLAY_TABLE_ROW_GROUP) {
      for (Node* r = c->first_child; r; r = r->next_sibling) {
        if (element_shown(r) && !is_out_of_flow(r->computed_style) && display_of(r) == DISPLAY_TABLE_ROW) visit(r, c);
      }
    }
  }
}

// next is the running column index, moved on by the span and stopped at TABLE_MAX_COLUMNS. Units
// other than px and percent are resolved only when the table width is known, that is, not
// negative.
void add_column_widths(TableStructure* table, Node* col, std::int32_t* next, float width) {
  const std::int32_t span = span_attribute(col, "span", true);
  const CssLength& w = col->computed_style->layout.width;
  for (std::int32_t i = 0; i < span && *next < TABLE_MAX_COLUMNS; ++i, ++*next) {
    TableColumn& c = table->columns[*next];
    if (length_unit(w) == UNIT_PX) c.fixed = std::fmax(0.0f, w.value);
    else if (length_unit(w) == UNIT_PERCENT) c.percent = std::fmax(0.0f, w.value);
    else if (width >= 0) c.fixed = std::fmax(0.0f, resolve_length(w, width, 0));
  }
}

// A column element that holds columns of its own only groups them, and its own width and span are
// ignored. With span 3 and no children it covers three columns; with two plain children it covers
// two.
void column_widths(TableStructure* t, Node* table, float width) {
  std::int32_t next = 0;
  for (Node* c = table->first_child; c; c = c->next_sibling) {
    if (!element_shown(c) || display_of(c) != DISPLAY_TABLE_COLUMN) continue;
    bool has_cols = false;
    for (Node* k = c->first_child; k; k = k->next_sibling) {
      if (element_shown(k) && display_of(k) == DISPLAY_TABLE_COLUMN) {
        has_cols = true;
        add_column_widths(t, k, &next, width);
      }
    }
    if (!has_cols) add_column_widths(t, c, &next, width);
  }
}

// A null or unstyled node yields a none-style candidate of width 0, so callers may pass the group
// of a row that has none.
BorderCandidate side_of(const Node* node, int side) {
  BorderCandidate b{0, 0, 1};
  if (!node || !node->computed_style) return b;
  const ComputedStyle* s = node->computed_style;
  b.width = std::isfinite(s->layout.border_width[side]) ? std::fmax(0.0f, s->layout.border_width[side]) : 0.0f;
  b.colour = s->paint.border_color[side] == COLOR_CURRENT ? s->paint.color : s->paint.border_color[side];
  b.style_none = s->paint.border_style == KW_NONE || s->paint.border_style == KW_HIDDEN;
  return b;
}

const TableCell* cell_at(const TableStructure* table, std::int32_t row, std::int32_t col) {
  if (row < 0 || col < 0 || row >= static_cast<std::int32_t>(table->row_count) || col >= TABLE_MAX_COLUMNS)
    return nullptr;
  // Slots store the cell index plus one, so that zeroed memory means free: a slot of 5 refers to
  // cells[4].
  const std::int32_t s = table->slots[static_cast<std::int64_t>(row) * TABLE_MAX_COLUMNS + col];
  return s ? &table->cells[s - 1] : nullptr;
}

void pick(const BorderCandidate* candidates, int count, float* width, std::uint32_t* colour) {
  // A none-style candidate counts as width 0, so it can win only if no candidate has a visible
  // width; the edge is then not drawn.
  const int w = collapsed_border_winner(candidates, count);
  if (w < 0 || candidates[w].style_none) {
    *width = 0;
    *colour = 0;
    return;
  }
  *width = candidates[w].width;
  *colour = candidates[w].colour;
}

}  // namespace

bool build_table(LayoutContext* layout, TableStructure* t, Node* table, float width) {
  // The zeroes matter beyond start-up: a percent or fixed value of 0 means none, and cell_count is
  // used as the fill index below.
  std::memset(t, 0, sizeof *t);
  const StyleLayout& tl = table->computed_style->layout;
  t->collapsed = tl.border_collapse != 0;  // the cascade stores 1 for collapse
  t->spacing_h = t->collapsed ? 0.0f : std::fmax(0.0f, tl.border_spacing_h);
  t->spacing_v = t->collapsed ? 0.0f : std::fmax(0.0f, tl.border_spacing_v);
  for (Node* c = table->first_child; c; c = c->next_sibling) {
    if (element_shown(c) && display_of(c) == DISPLAY_TABLE_CAPTION && !is_out_of_flow(c->computed_style)) {
      t->caption = c;
      break;
    }
  }

  std::uint64_t rows = 0;
  std::uint64_t cells = 0;
  std::int64_t widest = 0;
  // Cells spanning rows push cells of later rows to the right, so the widest row alone can be too
  // narrow. If the first row has a rowspan 2 cell and a plain one, and the second row two cells,
  // widest is 2 and extra 1: the second row does need three columns.
  std::int64_t extra = 0;
  for_each_row(table, [&](Node* row, Node*) {
    ++rows;
    std::int64_t w = 0;
    for (Node* c = row->first_child; c; c = c->next_sibling) {
      if (!is_cell_node(c)) continue;
      ++cells;
      std::int64_t span = span_attribute(c, "colspan", true);
      // A huge colspan adds no more than the grid can hold, which keeps the sums small.
      if (span > TABLE_MAX_COLUMNS) span = TABLE_MAX_COLUMNS;
      w += span;
      if (span_attribute(c, "rowspan", false) != 1) extra += span;
    }
    if (w > widest) widest = w;
  });
  t->column_count = table_column_count(widest, extra);
  // Row numbers and the cell index plus one stored in the slots have to fit in 32-bit signed
  // integers.
  if (rows > 0xFFFFFFu || cells > 0xFFFFFFu) return false;

  Arena* a = layout->arena;
  t->rows = rows ? static_cast<TableRow*>(arena_calloc(a, sizeof(TableRow) * rows, alignof(TableRow))) : nullptr;
  t->cells = cells ? static_cast<TableCell*>(arena_calloc(a, sizeof(TableCell) * cells, alignof(TableCell))) : nullptr;
  t->slots = rows ? static_cast<std::int32_t*>(arena_calloc(a, sizeof(std::int32_t) * TABLE_MAX_COLUMNS * rows, 4))
                  : nullptr;
  // A table without rows or cells keeps null arrays, and that is not a failure.
  if ((rows && (!t->rows || !t->slots)) || (cells && !t->cells)) return false;

  std::uint32_t r = 0;
  for_each_row(table, [&](Node* row, Node* group) {
    TableRow& tr = t->rows[r];
    tr.node = row;
    tr.group = group;
    const CssLength& h = row->computed_style->layout.height;
    // Only a px height counts as the row's own; other units leave -1.
    tr.specified_height = length_unit(h) == UNIT_PX ? h.value : -1;
    for (Node* c = row->first_child; c; c = c->next_sibling) {
      if (!is_cell_node(c)) continue;
      TableCell& cell = t->cells[t->cell_count++];
      cell.node = c;
      cell.row = static_cast<std::int32_t>(r);
      cell.column = -1;
      // The spans go in as requested, even if they overrun the grid or the row span is 0;
      // assign_table_slots trims them later.
      cell.column_span = span_attribute(c, "colspan", true);
      cell.row_span = span_attribute(c, "rowspan", false);
      const CssLength& w = c->computed_style->layout.width;
      cell.fixed_width = -1;
      if (length_unit(w) == UNIT_PX) cell.fixed_width = w.value;
      else if (length_unit(w) == UNIT_PERCENT) cell.percent = w.value;
      cell.auto_width = length_unit(w) == UNIT_AUTO || length_unit(w) == UNIT_NONE;
      cell.width_attribute = number_attribute(c, "width");
    }
    ++r;
  });
  // Must be set before the slots are assigned, because row spans are cut to it.
  t->row_count = static_cast<std::uint32_t>(rows);
  assign_table_slots(t);
  column_widths(t, table, width);
  return true;
}

// A shared edge is drawn by one cell only: the one above draws it as its bottom, the one on the
// start side as its end. The cell must already have a column and trimmed spans, since its last row
// is used as an index.
void resolve_collapsed_borders(const TableStructure* t, const TableCell& cell, const Node* table, float widths[4],
                               std::uint32_t colours[4]) {
  const bool rtl = table->computed_style->layout.direction == KW_RTL;
  const int start = rtl ? 1 : 3;  // the side column 0 faces
  const int end = rtl ? 3 : 1;
  const Node* n = cell.node;
  const TableRow& first_row = t->rows[cell.row];
  const std::int32_t last = cell.row + cell.row_span - 1;
  const TableRow& last_row = t->rows[last];
  BorderCandidate c[6];

  if (cell_at(t, cell.row - 1, cell.column)) {
    widths[0] = 0;
    colours[0] = 0;
  } else {
    // The order decides ties, since the first of equal widths wins: the cell comes before its row,
    // then the group, then the table.
    c[0] = side_of(n, 0);
    c[1] = side_of(first_row.node, 0);
    c[2] = side_of(first_row.group, 0);
    c[3] = side_of(table, 0);
    pick(c, 4, &widths[0], &colours[0]);
  }

  if (cell_at(t, cell.row, cell.column - 1)) {
    widths[start] = 0;
    colours[start] = 0;
  } else {
    c[0] = side_of(n, start);
    c[1] = side_of(table, start);
    pick(c, 2, &widths[start], &colours[start]);
  }

  int k = 0;
  c[k++] = side_of(n, 2);
  // The next row and the table exclude each other as candidates, so at most five of the six places
  // in c are filled.
  const bool row_follows = last + 1 < static_cast<std::int32_t>(t->row_count);
  if (const TableCell* below = cell_at(t, last + 1, cell.column)) c[k++] = side_of(below->node, 0);
  c[k++] = side_of(last_row.node, 2);
  if (row_follows) c[k++] = side_of(t->rows[last + 1].node, 0);
  if (last_row.group) c[k++] = side_of(last_row.group, 2);
  if (!row_follows) c[k++] = side_of(table, 2);
  pick(c, k, &widths[2], &colours[2]);

  k = 0;
  c[k++] = side_of(n, end);
  // The neighbour is looked up past the whole span: a cell in column 1 spanning two columns meets
  // the one in column 3. Without a neighbour, the table's own border competes.
  if (const TableCell* next = cell_at(t, cell.row, cell.column + cell.column_span)) c[k++] = side_of(next->node, start);
  else c[k++] = side_of(table, end);
  pick(c, k, &widths[end], &colours[end]);
}

}  // namespace tui
