// Table layout inside the layout pass: caption, columns, cells, rows and row groups.
#include <cmath>
#include <cstring>

#include "layout/table.hpp"

namespace tui {
namespace {

// Used where this pass writes a box's geometry itself or changes the borders it is laid out with,
// because results cached under the old values would no longer match.
void clear_cache(LayoutBox* box) {
  box->current_valid = 0;
  box->recent_count = 0;
}

// The cell's own horizontal borders and paddings, before its box is laid out.
float cell_h(const Node* cell, const float* borders) {
  // Sides are numbered top, right, bottom, left, so 1 and 3 are the horizontal ones. The borders
  // come in as an argument because collapsed ones differ from the cell's style.
  const StyleLayout& l = cell->computed_style->layout;
  return resolve_length(l.padding[1], -1, 0) + resolve_length(l.padding[3], -1, 0) + borders[1] + borders[3];
}

// Keeps a cell's collapsed borders across its layout: the widths are needed before layout_node,
// the colours are copied to the box after it.
struct CellBorders {
  float widths[4];
  std::uint32_t colours[4];
};

void style_borders(const Node* cell, float widths[4]) {
  for (int i = 0; i < 4; ++i) {
    const float w = cell->computed_style->layout.border_width[i];
    // fmax alone would let an infinite width through, so non-finite values count as 0 first.
    widths[i] = std::isfinite(w) ? std::fmax(0.0f, w) : 0.0f;
  }
}

// There is a single override slot in the context. Callers save and restore it, since a table
// nested in a cell sets its own while the outer cell is still being processed.
void set_override(LayoutContext* layout, const Node* cell, const float widths[4]) {
  layout->border_override_node = cell;
  std::memcpy(layout->border_override, widths, sizeof layout->border_override);
}

// In fixed mode content is not measured; a content-box cell's set width only becomes an outer
// width: 100 plus paddings of 8 and borders of 1 gives 118. A negative fixed_width means none is
// set. The addition is made in place, so run this once per built structure.
void measure_cells(LayoutContext* layout, TableStructure* t, Node* table, bool fixed_mode) {
  for (std::uint32_t i = 0; i < t->cell_count; ++i) {
    TableCell& c = t->cells[i];
    if (!table_cell_valid(t, c)) continue;
    float widths[4];
    std::uint32_t colours[4];
    if (t->collapsed) resolve_collapsed_borders(t, c, table, widths, colours);
    else style_borders(c.node, widths);
    const bool border_box = c.node->computed_style->layout.box_sizing == KW_BORDER_BOX;
    if (c.fixed_width >= 0 && fixed_mode && !border_box) c.fixed_width += cell_h(c.node, widths);
    if (fixed_mode) continue;
    const Node* saved = layout->border_override_node;
    float saved_widths[4];
    std::memcpy(saved_widths, layout->border_override, sizeof saved_widths);
    if (t->collapsed) {
      set_override(layout, c.node, widths);
      // Measured with other borders than a previous pass may have cached.
      if (c.node->layout_box) c.node->layout_box->intrinsic_valid = 0;
    }
    intrinsic_widths(layout, c.node, &c.min_width, &c.max_width);
    layout->border_override_node = saved;
    std::memcpy(layout->border_override, saved_widths, sizeof saved_widths);
  }
}

// Fixed layout needs a set width as well; without one the table falls back to measuring its cells.
bool fixed_layout(const Node* table) {
  const StyleLayout& l = table->computed_style->layout;
  return l.table_layout_fixed && length_unit(l.width) != UNIT_AUTO && length_unit(l.width) != UNIT_NONE;
}

// Only direct children move, because positions are relative to the parent box and deeper content
// follows. The baseline moves along with the content; a negative one means there is none and must
// stay negative.
void shift_children(Node* cell, float dy) {
  for (Node* c = cell->first_child; c; c = c->next_sibling) {
    if (c->layout_box && takes_part(c)) c->layout_box->y += dy;
  }
  LayoutBox* b = cell->layout_box;
  if (b->baseline >= 0) b->baseline += dy;
}

// Needs the final row positions and heights. Each run of consecutive rows with the same group
// shares one group box, and its rows are placed relative to that box.
void place_boxes(TableStructure* t, Node* table, float extent) {
  LayoutBox* tb = table->layout_box;
  const float left = tb->border[3] + tb->padding[3];
  const float top = tb->border[0] + tb->padding[0];
  const float x = t->spacing_h + left;
  const float width = std::fmax(0.0f, extent - 2 * t->spacing_h);
  for (std::uint32_t r = 0; r < t->row_count;) {
    Node* group = t->rows[r].group;
    std::uint32_t end = r + 1;
    while (group && end < t->row_count && t->rows[end].group == group) ++end;
    // These stay 0 for rows without a group box, which leaves their coordinates relative to the
    // table.
    float gx = 0;
    float gy = 0;
    if (group) {
      if (LayoutBox* gb = ensure_box(group)) {
        // Clears twelve floats starting at margin, so it reaches into the fields after it and
        // depends on their order in LayoutBox.
        std::memset(gb->margin, 0, sizeof(float) * 12);
        gb->x = x;
        gb->y = t->rows[r].y + top;
        gb->width = width;
        // Covers the gaps between the rows but not those around them: rows at 2 and 24 with
        // heights 20 and 30 give 24 + 30 - 2 = 52.
        gb->height = t->rows[end - 1].y + t->rows[end - 1].height - t->rows[r].y;
        gb->content_width = gb->width;
        gb->content_height = gb->height;
        clear_cache(gb);
        gx = gb->x;
        gy = gb->y;
      }
    }
    for (std::uint32_t k = r; k < end; ++k) {
      LayoutBox* rb = ensure_box(t->rows[k].node);
      if (!rb) continue;
      std::memset(rb->margin, 0, sizeof(float) * 12);
      rb->x = x - gx;
      rb->y = t->rows[k].y + top - gy;
      rb->width = width;
      rb->height = t->rows[k].height;
      rb->content_width = rb->width;
      rb->content_height = rb->height;
      clear_cache(rb);
    }
    r = end;
  }
}

}  // namespace

// Returns the height of caption and rows together, or 0 if the structure cannot be built. The
// table's own border and padding must already be set. Column widths come first, as cell heights
// depend on them; row heights must then be final before anything is placed.
float layout_table(LayoutContext* layout, Node* table, float content_width, float content_height,
                   float available_height) {
  TableStructure* t = arena_new_zeroed<TableStructure>(layout->arena);
  if (!t || !build_table(layout, t, table, content_width)) return 0;
  LayoutBox* tb = table->layout_box;
  const bool rtl = table->computed_style->layout.direction == KW_RTL;
  const bool fixed_mode = fixed_layout(table);
  const float left = tb->border[3] + tb->padding[3];
  const float top = tb->border[0] + tb->padding[0];

  float C = 0;
  if (Node* cap = t->caption) {
    layout_node(layout, cap, content_width, available_height, content_width, -1);
    if (LayoutBox* cb = cap->layout_box) {
      cb->x = left;
      cb->y = top + cb->margin[0];
      // The rows start below this: margins of 4 and 6 around a caption 18 high give 28.
      C = cb->margin[0] + cb->height + cb->margin[2];
    }
  }
  // Leaving here also keeps the row count that divides the spare height below from being zero.
  if (t->used_columns <= 0 || t->row_count == 0) return C;

  measure_cells(layout, t, table, fixed_mode);
  measure_table_columns(t, fixed_mode);
  distribute_table_columns(t, content_width, fixed_mode);
  const float extent = position_table_columns(t, rtl);

  // A specified height is a minimum, since cells can only raise it; a negative one becomes 0.
  for (std::uint32_t r = 0; r < t->row_count; ++r) t->rows[r].height = std::fmax(0.0f, t->rows[r].specified_height);

  for (std::uint32_t i = 0; i < t->cell_count; ++i) {
    TableCell& c = t->cells[i];
    if (!table_cell_valid(t, c)) continue;
    // A spanning cell also covers the gaps between its columns: widths 50, 60 and 70 with a
    // spacing of 2 give 184.
    float w = static_cast<float>(c.column_span - 1) * t->spacing_h;
    for (std::int32_t k = c.column; k < c.column + c.column_span; ++k) w += t->columns[k].width;
    c.width = w;
    LayoutBox* cb = ensure_box(c.node);
    if (!cb) continue;
    const Node* saved = layout->border_override_node;
    float saved_widths[4];
    std::memcpy(saved_widths, layout->border_override, sizeof saved_widths);
    CellBorders borders{};
    if (t->collapsed) {
      resolve_collapsed_borders(t, c, table, borders.widths, borders.colours);
      set_override(layout, c.node, borders.widths);
      clear_cache(cb);
    }
    layout_node(layout, c.node, w, available_height, w, -1);
    layout->border_override_node = saved;
    std::memcpy(layout->border_override, saved_widths, sizeof saved_widths);
    if (t->collapsed) {
      std::memcpy(cb->collapsed_border_color, borders.colours, sizeof borders.colours);
      cb->collapsed_borders = 1;
    } else {
      cb->collapsed_borders = 0;
    }
    float h = box_v(cb) + cb->content_height;
    const StyleLayout& l = c.node->computed_style->layout;
    // Only pixel heights count here, and as a minimum. A border-box height already includes what
    // box_v adds for a content-box one.
    if (length_unit(l.height) == UNIT_PX) {
      h = std::fmax(h, l.height.value + (l.box_sizing == KW_BORDER_BOX ? 0.0f : box_v(cb)));
    }
    c.height = h;
    // Cells spanning several rows wait for the next loop, which needs the heights of all
    // single-row cells.
    if (c.row_span == 1) t->rows[c.row].height = std::fmax(t->rows[c.row].height, h);
  }

  for (std::uint32_t i = 0; i < t->cell_count; ++i) {
    const TableCell& c = t->cells[i];
    if (!table_cell_valid(t, c) || c.row_span < 2) continue;
    float spanned = static_cast<float>(c.row_span - 1) * t->spacing_v;
    for (std::int32_t r = c.row; r < c.row + c.row_span; ++r) spanned += t->rows[r].height;
    // The last spanned row takes the whole shortfall: a cell 60 high over two rows of 20 with a
    // gap of 2 has 42, so that row grows by 18. Later spans see the growth.
    if (spanned < c.height) t->rows[c.row + c.row_span - 1].height += c.height - spanned;
  }

  const float rows = static_cast<float>(t->row_count);
  float T = (rows + 1) * t->spacing_v;
  for (std::uint32_t r = 0; r < t->row_count; ++r) T += t->rows[r].height;
  // A negative content_height means no height is imposed. Spare height is split evenly: 200 asked
  // for, 20 of caption and 120 of rows leave 60, so three rows gain 20 each.
  if (content_height >= 0 && T < content_height - C) {
    const float grow = (content_height - C - T) / rows;
    for (std::uint32_t r = 0; r < t->row_count; ++r) t->rows[r].height += grow;
    T = content_height - C;
  }

  float y = t->spacing_v + C;
  for (std::uint32_t r = 0; r < t->row_count; ++r) {
    t->rows[r].y = y;
    y += t->rows[r].height + t->spacing_v;
  }
  place_boxes(t, table, extent);

  for (std::uint32_t i = 0; i < t->cell_count; ++i) {
    const TableCell& c = t->cells[i];
    if (!table_cell_valid(t, c) || !c.node->layout_box) continue;
    LayoutBox* cb = c.node->layout_box;
    // In a right-to-left table the last spanned column lies furthest left, so its position is the
    // cell's left edge.
    const std::int32_t x_column = rtl ? c.column + c.column_span - 1 : c.column;
    // Row boxes already start one spacing inside the table, so that spacing is taken off again.
    cb->x = t->columns[x_column].x - t->spacing_h;
    cb->y = 0;
    float h = static_cast<float>(c.row_span - 1) * t->spacing_v;
    for (std::int32_t r = c.row; r < c.row + c.row_span; ++r) h += t->rows[r].height;
    cb->height = h;
    // c.height is still the height the content needed. With 60 available and 40 needed, bottom
    // alignment moves the content by 20 and middle by 10; other values leave it at the top.
    const float extra = h - c.height;
    const std::uint8_t va = c.node->computed_style->layout.vertical_align;
    if (extra > 0 && va == KW_BOTTOM) shift_children(c.node, extra);
    else if (extra > 0 && va == KW_MIDDLE) shift_children(c.node, extra / 2);
    clear_cache(cb);
  }

  const TableCell* first = t->cell_count ? &t->cells[0] : nullptr;
  // Runs after the alignment shifts, so it reads the moved baseline. If the first cell has none,
  // the table's baseline is left as it was.
  if (first && table_cell_valid(t, *first) && first->node->layout_box && first->node->layout_box->baseline >= 0) {
    tb->baseline = first->node->layout_box->baseline + t->rows[first->row].y + top;
  }
  tb->content_width = std::fmax(tb->content_width, extent);
  return T + C;
}

// The structure is only scratch: the arena is rewound on both ways out, so nothing allocated from
// it in between may be kept. On failure both results stay 0. Cells are measured by content even if
// the table asks for fixed layout.
void table_intrinsic_widths(LayoutContext* layout, Node* table, float* out_min, float* out_max) {
  *out_min = *out_max = 0;
  ArenaMark mark;
  arena_mark(&mark, layout->arena);
  TableStructure* t = arena_new_zeroed<TableStructure>(layout->arena);
  if (!t || !build_table(layout, t, table, -1)) {
    arena_rewind(layout->arena, &mark);
    return;
  }
  float cap_min = 0;
  float cap_max = 0;
  if (t->caption) intrinsic_widths(layout, t->caption, &cap_min, &cap_max);
  float mn = cap_min;
  float mx = cap_max;
  if (t->used_columns > 0 && t->row_count > 0) {
    measure_cells(layout, t, table, false);
    measure_table_columns(t, false);
    // There is a gap on both outer edges too. Column minimums of 40 and 60 with a spacing of 2
    // give 106, and a caption needing 120 would raise that to 120.
    const float spacing = static_cast<float>(t->used_columns + 1) * t->spacing_h;
    float smin = 0;
    float smax = 0;
    for (std::int32_t k = 0; k < t->used_columns; ++k) {
      smin += t->columns[k].min;
      smax += t->columns[k].max;
    }
    mn = std::fmax(smin + spacing, cap_min);
    mx = std::fmax(smax + spacing, cap_max);
  }
  arena_rewind(layout->arena, &mark);
  *out_min = mn;
  *out_max = mx;
}

}  // namespace tui
