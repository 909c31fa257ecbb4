// Grid containers: items built from the document, placed, tracks sized per axis, and every
// item laid out and aligned in its area.
#include "layout/grid/grid.hpp"

#include <algorithm>
#include <cmath>

#include "layout/flex.hpp"

namespace tui {
namespace {

// Both child walks in layout_grid and in grid_intrinsic_widths filter through this one test. Their
// arrays are sized by a first walk, so counting and filling must agree on which children are
// items.
bool grid_child(const Node* child) {
  if (!takes_part(child)) return false;
  return child->kind == NODE_ELEMENT || (child->kind == NODE_TEXT && text_takes_part(child));
}

// The item's lines from its style, or from the named area's bounding cells.
void item_lines(const StyleLayout& container, const StyleLayout& style_layout, GridItem* item) {
  // The style's own lines go in first, so they stand when the item names no area or the name is
  // not in the template.
  resolve_grid_lines(style_layout.column_start, style_layout.column_end, &item->column_start, &item->column_end);
  resolve_grid_lines(style_layout.row_start, style_layout.row_end, &item->row_start, &item->row_end);
  if (style_layout.area_name && container.template_areas) {
    const std::int32_t rows = container.template_area_rows;
    const std::int32_t columns = container.template_area_columns;
    // The bounds start inverted, so r1 still being -1 after the scan means the name was not found.
    // A name in row 0, columns 1 and 2, gives rows 0 to 1 and columns 1 to 3, ends exclusive.
    std::int32_t r0 = rows, r1 = -1, c0 = columns, c1 = -1;
    for (std::int32_t r = 0; r < rows; ++r) {
      for (std::int32_t c = 0; c < columns; ++c) {
        if (container.template_areas[r * columns + c] != style_layout.area_name) continue;
        r0 = std::min(r0, r);
        r1 = std::max(r1, r);
        c0 = std::min(c0, c);
        c1 = std::max(c1, c);
      }
    }
    if (r1 >= 0) {
      item->row_start = r0;
      item->row_end = r1 + 1;
      item->column_start = c0;
      item->column_end = c1 + 1;
    }
  }
  const auto clamp_axis = [](std::int32_t& start, std::int32_t& end) {
    const auto most = static_cast<std::int32_t>(GRID_MAX_TRACKS);
    if (start < 0) {
      end = std::clamp(end, 1, most);
      return;
    }
    start = std::min(start, most - 1);
    end = std::min(end, most);
    if (end <= start) end = start + 1;
  };
  clamp_axis(item->column_start, item->column_end);
  clamp_axis(item->row_start, item->row_end);
}

// Text nodes take the container's value without their own style being read; an element falls back
// to it when its own value is auto or 0.
std::uint8_t inline_alignment(const StyleLayout& container, const Node* node) {
  if (node->kind != NODE_ELEMENT) return grid_self_alignment(container.justify_items);
  const std::uint8_t k = node->computed_style->layout.justify_self;
  return grid_self_alignment(k == KW_AUTO || k == 0 ? container.justify_items : k);
}

// The block-axis twin of inline_alignment, reading align_self and align_items.
std::uint8_t block_alignment(const StyleLayout& container, const Node* node) {
  if (node->kind != NODE_ELEMENT) return grid_self_alignment(container.align_items);
  const std::uint8_t k = node->computed_style->layout.align_self;
  return grid_self_alignment(k == KW_AUTO || k == 0 ? container.align_items : k);
}

// Text counts as auto, so it can be stretched or sized to its content like an element with no set
// width.
bool width_auto(const Node* node) {
  return node->kind != NODE_ELEMENT || length_unit(node->computed_style->layout.width) == UNIT_AUTO;
}

bool height_auto(const Node* node) {
  return node->kind != NODE_ELEMENT || length_unit(node->computed_style->layout.height) == UNIT_AUTO;
}

// Runs from the first track's start to the last track's end, so gaps inside the span are included:
// two 100 px tracks with a 10 px gap give 210. It needs end > start and tracks that have been
// through position_tracks.
float area_size(const GridTrackState* tracks, std::int32_t start, std::int32_t end) {
  return tracks[end - 1].end - tracks[start].start;
}

// Asks for at least one element, so a container with no items makes no zero-size request and
// callers can treat null as failure.
template <class T>
T* arena_array(Arena* arena, std::uint64_t count) {
  return static_cast<T*>(arena_calloc(arena, (count ? count : 1) * sizeof(T), alignof(T)));
}

// Contributions of every item to one axis, from their placed lines.
void column_contributions(LayoutContext* layout, const GridItem* items, std::uint32_t count, GridContribution* out) {
  for (std::uint32_t i = 0; i < count; ++i) {
    float mn = 0;
    float mx = 0;
    intrinsic_widths(layout, items[i].node, &mn, &mx);
    // Margins are part of what a track must hold; text items keep the zero margins of a fresh
    // GridItem.
    const float margins = items[i].margin[1] + items[i].margin[3];
    out[i] = GridContribution{items[i].column_start, items[i].column_end, mn + margins, mx + margins};
  }
}

// The width an item is laid out at in its column area.
float item_width(LayoutContext* layout, const StyleLayout& container, const GridItem& item,
                 const GridTrackState* columns) {
  // The item's border box has to fit between its margins; margins wider than the area leave 0, not
  // a negative width.
  const float area =
      std::fmax(0.0f, area_size(columns, item.column_start, item.column_end) - item.margin[1] - item.margin[3]);
  float mn = 0;
  float mx = 0;
  // The max-content width is measured only when the width is auto; otherwise mx goes on as 0
  // together with the false auto flag.
  if (width_auto(item.node)) intrinsic_widths(layout, item.node, &mn, &mx);
  return item_stretch_width(width_auto(item.node), inline_alignment(container, item.node), area, mx);
}

}  // namespace

// Gives 0 when the height is definite or min-height is auto, which switches off the second row
// sizing in layout_grid.
float grid_min_content_height(const Node* container, float content_height) {
  const ComputedStyle* s = container->computed_style;
  const LayoutBox* b = container->layout_box;
  if (content_height >= 0 || !s || !b || length_unit(s->layout.min_height) == UNIT_AUTO) return 0;
  // Clamping a height of 0 leaves just the minimum, and box_v is taken off because rows are sized
  // against the content box.
  return std::fmax(0.0f, clamp_height(s, b, 0, -1) - box_v(b));
}

// Serves both the measuring pass over the rows (cached, height -1) and the final pass in the
// areas. Text has its box filled in here, since it does not go through layout_node.
void layout_grid_item(LayoutContext* layout, GridItem* item, float available_width, float available_height, float width,
                      float height, bool cached) {
  Node* n = item->node;
  if (item->anonymous_text) {
    // A negative width means none was given, so the text run falls back to the available width.
    const float w = std::fmax(0.0f, width >= 0 ? width : available_width);
    const float h = layout_anonymous_text(layout, n, w);
    if (LayoutBox* tb = n->layout_box) {
      tb->x = tb->y = 0;
      tb->width = w;
      // A stretched height replaces the height of the run; -1 keeps the run's own.
      tb->height = height >= 0 ? height : h;
    }
    return;
  }
  if (cached) layout_node_cached(layout, n, available_width, available_height, width, height);
  else layout_node(layout, n, available_width, available_height, width, height);
}

// The steps depend on each other: placement fixes the track counts, columns are sized and
// positioned next, and only then can items be measured for the rows. If the arena cannot supply
// the arrays or the occupancy matrix, it returns 0 with the items not laid out.
float layout_grid(LayoutContext* layout, Node* container, float content_width, float content_height,
                  float min_content_height) {
  LayoutBox* cb = container->layout_box;
  const StyleLayout& l = container->computed_style->layout;
  const float column_gap = std::fmax(0.0f, resolve_length(l.column_gap, content_width, 0));
  const float row_gap = std::fmax(0.0f, resolve_length(l.row_gap, content_width, 0));

  std::uint32_t count = 0;
  // This is an upper bound: a child whose box cannot be made is dropped below, so n may end lower
  // than count.
  for (Node* c = container->first_child; c; c = c->next_sibling) count += grid_child(c) ? 1 : 0;
  auto* items = arena_array<GridItem>(layout->arena, count);
  auto* column_list = arena_array<GridTrack>(layout->arena, GRID_MAX_TRACKS);
  auto* row_list = arena_array<GridTrack>(layout->arena, GRID_MAX_TRACKS);
  auto* columns = arena_array<GridTrackState>(layout->arena, GRID_MAX_TRACKS);
  auto* rows = arena_array<GridTrackState>(layout->arena, GRID_MAX_TRACKS);
  auto* contributions = arena_array<GridContribution>(layout->arena, count);
  if (!items || !column_list || !row_list || !columns || !rows || !contributions) return 0;

  std::uint32_t n = 0;
  for (Node* c = container->first_child; c && n < count; c = c->next_sibling) {
    if (!grid_child(c)) continue;
    GridItem& it = items[n];
    // Clears the slot, which may still hold the node of a child that was dropped.
    it = GridItem{};
    it.node = c;
    if (c->kind == NODE_TEXT) {
      if (!ensure_box(c)) continue;
      it.anonymous_text = 1;
      // Text is automatic on both axes: a start of -1, with the end holding a span of 1.
      it.column_start = it.row_start = -1;
      it.column_end = it.row_end = 1;
    } else {
      LayoutBox* b = ensure_box(c);
      if (!b) continue;
      // Must come before the margins are copied, as it fills the box edges they are read from.
      resolve_box_edges(layout, c, content_width);
      for (int e = 0; e < 4; ++e) it.margin[e] = b->margin[e];
      it.order = c->computed_style->layout.order;
      item_lines(l, c->computed_style->layout, &it);
    }
    ++n;
  }
  // Sorting has to precede placement, which walks the array in sequence; the first item after
  // sorting also supplies the container's baseline.
  sort_grid_items(items, n);

  std::uint32_t explicit_columns = expand_track_list(l.template_columns, l.template_columns_count, content_width,
                                                     column_gap, l.font_size, column_list, GRID_MAX_TRACKS);
  // The length of the list is kept apart because named areas can raise explicit_columns above it.
  // With two listed tracks and four area columns, columns 2 and 3 are sized by auto_columns.
  const std::uint32_t column_list_count = explicit_columns;
  const std::uint32_t row_list_count = expand_track_list(l.template_rows, l.template_rows_count, content_height,
                                                         row_gap, l.font_size, row_list, GRID_MAX_TRACKS);
  if (l.template_areas) explicit_columns = std::max<std::uint32_t>(explicit_columns, l.template_area_columns);
  std::uint32_t column_count = 0;
  std::uint32_t row_count = 0;
  if (!place_grid_items(layout->arena, items, n, std::min(explicit_columns, GRID_MAX_TRACKS), &column_count, &row_count)) {
    return 0;
  }
  // Placement reports only rows that items reach, so listed rows and area rows are added here even
  // when they are empty.
  row_count = std::max({row_count, row_list_count, static_cast<std::uint32_t>(l.template_areas ? l.template_area_rows : 0)});
  row_count = std::min(row_count, GRID_MAX_TRACKS);

  // Columns.
  init_tracks(columns, column_count, column_list, column_list_count, l.auto_columns, content_width, l.font_size);
  // The contributions must be applied before size_tracks, which reads the bases and limits they
  // set. The same buffer is filled again for the rows.
  column_contributions(layout, items, n, contributions);
  apply_contributions(columns, column_count, contributions, n, content_width, column_gap);
  const float column_total = size_tracks(columns, column_count, content_width, column_gap, l.justify_content);
  position_tracks(columns, column_count, content_width, column_total, column_gap, l.justify_content);

  // Rows, from the items' heights at their column widths.
  init_tracks(rows, row_count, row_list, row_list_count, l.auto_rows, content_height, l.font_size);
  for (std::uint32_t i = 0; i < n; ++i) {
    GridItem& it = items[i];
    // The item is measured at its final column width with no height given, so its box shows the
    // height its content needs there.
    layout_grid_item(layout, &it, content_width, content_height, item_width(layout, l, it, columns), -1, true);
    const LayoutBox* b = it.node->layout_box;
    const float h = (b ? b->height : 0.0f) + it.margin[0] + it.margin[2];
    // A height has no separate minimum and maximum at a settled width, so both get the same value:
    // 40 px with margins of 5 and 5 gives 50 and 50.
    contributions[i] = GridContribution{it.row_start, it.row_end, h, h};
  }
  apply_contributions(rows, row_count, contributions, n, content_height, row_gap);
  float row_axis = content_height;
  float row_total = size_tracks(rows, row_count, content_height, row_gap, l.align_content);
  // An automatic height below the minimum is sized once more, with the minimum as a definite axis,
  // so flexible and auto rows can fill it. A lone auto row of 60 under a minimum of 100 becomes
  // 100 with normal alignment. Running size_tracks again is sound because it works from base and
  // limit, which it does not change.
  if (content_height < 0 && min_content_height > row_total) {
    row_axis = min_content_height;
    row_total = size_tracks(rows, row_count, row_axis, row_gap, l.align_content);
  }
  position_tracks(rows, row_count, row_axis, row_total, row_gap, l.align_content);

  // Items in their areas.
  const float left = cb->border[3] + cb->padding[3];
  const float top = cb->border[0] + cb->padding[0];
  const bool rtl = l.direction == KW_RTL;
  for (std::uint32_t i = 0; i < n; ++i) {
    GridItem& it = items[i];
    const std::uint8_t inline_align = inline_alignment(l, it.node);
    const std::uint8_t block_align = block_alignment(l, it.node);
    const float area_w = area_size(columns, it.column_start, it.column_end);
    const float area_h = area_size(rows, it.row_start, it.row_end);
    // Only a stretched item with an auto height is forced to fill its area less the vertical
    // margins; -1 lets the others find their own height.
    const float height = block_align == KW_STRETCH && height_auto(it.node)
                             ? std::fmax(0.0f, area_h - it.margin[0] - it.margin[2])
                             : -1.0f;
    // Repeats the layout now that the height is known. The offsets below read the box size this
    // call leaves.
    layout_grid_item(layout, &it, content_width, content_height, item_width(layout, l, it, columns), height, false);
    LayoutBox* b = it.node->layout_box;
    if (!b) continue;
    const float dx = grid_self_offset(inline_align, area_w, b->width);
    const float dy = grid_self_offset(block_align, area_h, b->height);
    const float column_start = columns[it.column_start].start;
    // For right-to-left the column position is measured from the right content edge. With a
    // content width of 300, left 10, column start 0, no margins and a 100 px box, x is 210, so the
    // box ends at 310.
    b->x = rtl ? content_width + left - column_start - it.margin[1] - dx - b->width
               : column_start + left + it.margin[3] + dx;
    b->y = rows[it.row_start].start + top + it.margin[0] + dy;
    // Comes after x and y are set, because the offset is relative to the position in the grid.
    if (!it.anonymous_text) apply_relative_offset(it.node->computed_style->layout, b, content_width, content_height);
  }
  if (n > 0) {
    // The baseline comes from the first item in sorted order, whichever row it sits in, and moves
    // down by that item's y.
    const LayoutBox* first = items[0].node->layout_box;
    if (first && first->baseline >= 0) cb->baseline = first->baseline + first->y;
  }
  // Tracks wider than the container raise its recorded content width; narrower ones leave it as it
  // was.
  cb->content_width = std::fmax(cb->content_width, column_total);
  return row_total;
}

// Estimates the widths without full placement: rows are ignored, and automatic items are dealt out
// over the columns in document order. All scratch memory is taken after the mark, so both ways out
// rewind the arena, and a failed allocation leaves both widths at 0.
void grid_intrinsic_widths(LayoutContext* layout, Node* container, float* out_min, float* out_max) {
  *out_min = *out_max = 0;
  const StyleLayout& l = container->computed_style->layout;
  ArenaMark mark;
  arena_mark(&mark, layout->arena);
  // The container width is not known yet, so the gap is resolved against 0.
  const float gap = std::fmax(0.0f, resolve_length(l.column_gap, 0, 0));
  std::uint32_t count = 0;
  for (Node* c = container->first_child; c; c = c->next_sibling) count += grid_child(c) ? 1 : 0;
  auto* list = arena_array<GridTrack>(layout->arena, GRID_MAX_TRACKS);
  auto* tracks = arena_array<GridTrackState>(layout->arena, GRID_MAX_TRACKS);
  auto* contributions = arena_array<GridContribution>(layout->arena, count);
  if (!list || !tracks || !contributions) {
    arena_rewind(layout->arena, &mark);
    return;
  }
  // With an axis of -1, a repeated group is laid down once.
  const std::uint32_t list_count =
      expand_track_list(l.template_columns, l.template_columns_count, -1, gap, l.font_size, list, GRID_MAX_TRACKS);
  std::int32_t columns = static_cast<std::int32_t>(list_count);
  if (l.template_areas) columns = std::max<std::int32_t>(columns, l.template_area_columns);
  // Columns of definitely placed items first, then auto items one after another, wrapping.
  std::uint32_t n = 0;
  for (Node* c = container->first_child; c && n < count; c = c->next_sibling) {
    if (!grid_child(c)) continue;
    GridItem it{};
    it.node = c;
    it.column_start = -1;
    it.column_end = 1;
    if (c->kind == NODE_ELEMENT) item_lines(l, c->computed_style->layout, &it);
    // The full column count must be known before any automatic item wraps, hence the separate
    // first walk.
    if (it.column_start >= 0) columns = std::max(columns, it.column_end);
    contributions[n++] = GridContribution{it.column_start, it.column_end, 0, 0};
  }
  std::int32_t cursor = 0;
  std::uint32_t k = 0;
  for (Node* c = container->first_child; c && k < n; c = c->next_sibling) {
    if (!grid_child(c)) continue;
    // The walk repeats the filter and sequence of the one above, so the k-th entry belongs to this
    // child.
    GridContribution& g = contributions[k++];
    float mn = 0;
    float mx = 0;
    intrinsic_widths(layout, c, &mn, &mx);
    if (c->kind == NODE_ELEMENT) {
      const StyleLayout& cl = c->computed_style->layout;
      // Margins are read from the style because this path does not resolve the box edges.
      const float margins = resolve_length(cl.margin[1], -1, 0) + resolve_length(cl.margin[3], -1, 0);
      mn += margins;
      mx += margins;
    }
    g.min = mn;
    g.max = mx;
    if (g.start >= 0) continue;
    const std::int32_t span = g.end;
    // With 3 columns, two items of span 2 both land on columns 0 to 2, since 2 + 2 passes 3. The
    // cursor > 0 test leaves an item wider than the grid at column 0, where it widens the grid
    // instead.
    if (cursor > 0 && cursor + span > columns) cursor = 0;
    g.start = cursor;
    g.end = cursor + span;
    cursor = g.end;
    columns = std::max(columns, g.end);
  }
  const auto column_count = static_cast<std::uint32_t>(std::clamp<std::int32_t>(columns, 1, GRID_MAX_TRACKS));
  for (std::uint32_t i = 0; i < n; ++i) {
    // Pulls lines past the last column back inside, as the calls below index tracks by them.
    contributions[i].start = std::min(contributions[i].start, static_cast<std::int32_t>(column_count) - 1);
    contributions[i].end = std::clamp(contributions[i].end, contributions[i].start + 1,
                                      static_cast<std::int32_t>(column_count));
  }
  init_tracks(tracks, column_count, list, list_count, l.auto_columns, -1, l.font_size);
  apply_contributions(tracks, column_count, contributions, n, -1, gap);
  // On an indefinite axis this sizes tracks from their limits or the fr size, giving the
  // max-content total. It also sets the collapsed flags, so it must run before the loop below.
  const float total = size_tracks(tracks, column_count, -1, gap, KW_NORMAL);
  // The minimum is the sum of the bases plus gaps between open tracks: bases 50 and 80 with a gap
  // of 10 give 140.
  float bases = 0;
  std::uint32_t open = 0;
  for (std::uint32_t i = 0; i < column_count; ++i) {
    if (tracks[i].collapsed) continue;
    bases += tracks[i].base;
    ++open;
  }
  *out_min = bases + (open > 1 ? gap * static_cast<float>(open - 1) : 0.0f);
  *out_max = std::fmax(total, *out_min);
  arena_rewind(layout->arena, &mark);
}

}  // namespace tui
