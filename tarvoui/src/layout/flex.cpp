// Flex containers: items built from the document's boxes and styles, handed to the flex
// algorithm, then placed back into their boxes.
#include "layout/flex.hpp"

#include <cmath>

namespace tui {
namespace {

// Turns a container's children into flex items, has flex_run size and place them, and writes the
// positions back into the boxes. Each text child that is not blank becomes an item without a
// style, while elements get their base, minimum and maximum from their style. During the run the
// algorithm calls back through layout_callback to lay out an item at a given size.
// flex_intrinsic_widths is a separate path that combines the items' own intrinsic widths without
// running the algorithm.
bool is_white(char byte) { return byte == ' ' || byte == '\n' || byte == '\t' || byte == '\r' || byte == '\f'; }

// Blank text makes no item. layout_flex uses this same test to count and to build, so the array it
// allocates is large enough.
bool item_node(const Node* child) {
  if (child->kind == NODE_TEXT) return takes_part(child) && text_takes_part(child);
  return child->kind == NODE_ELEMENT && takes_part(child);
}

struct FlexPass {
  LayoutContext* layout;
  bool row;
  float cw, ch;
};

// Lays out one item at the given main and cross size and returns the cross size it took. Trial
// calls may be answered from the cache, but the final call goes through layout_node so that the
// children are placed for that size.
float layout_callback(void* user, FlexItem* item, float main, float cross, bool final) {
  auto* p = static_cast<FlexPass*>(user);
  layout_flex_item(p->layout, item, p->row, p->cw, p->ch, main, cross, !final);
  const LayoutBox* b = item->node->layout_box;
  if (!b) return 0;
  return p->row ? b->height : b->width;
}

float edges_sum(const CssLength& a, const CssLength& b, float base) {
  return std::fmax(0.0f, resolve_length(a, base, 0)) + std::fmax(0.0f, resolve_length(b, base, 0));
}

}  // namespace

// Lays out one text child as an item of its own and returns its height. The inline code works on
// the parent's box, so the parent's baseline and content width are saved first and put back
// afterwards. Without that, the text would change the container's own results.
float layout_anonymous_text(LayoutContext* layout, Node* text, float width) {
  LayoutBox* tb = ensure_box(text);
  LayoutBox* pb = text->parent->layout_box;
  if (!tb || !pb) return 0;
  const float saved_baseline = pb->baseline;
  const float saved_content = pb->content_width;
  // Cleared so that the baseline read afterwards comes from this text and not from an earlier
  // item.
  pb->baseline = -1;
  tb->x = tb->y = 0;
  const float h = layout_inline_run(layout, text->parent, text, text->next_sibling, 0, 0, width, -1);
  // Inline layout may leave the box at the union of its runs; the item box starts at 0, 0.
  for (std::uint32_t i = 0; i < tb->run_count; ++i) {
    tb->runs[i].x += tb->x;
    tb->runs[i].y += tb->y;
  }
  tb->x = tb->y = 0;
  tb->baseline = pb->baseline;
  pb->baseline = saved_baseline;
  pb->content_width = saved_content;
  return h;
}

namespace {

bool build_text_item(LayoutContext* layout, Node* text, bool row, float content_width, FlexItem* item) {
  // In a row the widest and narrowest text widths give the base and the minimum. In a column the
  // main size is a height, which is not known until the text has been laid out at the container's
  // width.
  if (row) {
    float mn = 0;
    float mx = 0;
    intrinsic_widths(layout, text, &mn, &mx);
    item->base = mx;
    item->min_main = mn;
  } else {
    item->base = layout_anonymous_text(layout, text, content_width);
    item->min_main = 0;
  }
  item->anonymous_text = 1;
  item->grow = 0;
  item->shrink = 1;
  item->cross_auto = 1;
  return true;
}

// Fills an item from a child's style. The sizes in the item are border-box sizes, and e is the
// container's main size, or negative if unknown.
bool build_element_item(LayoutContext* layout, Node* child, const StyleLayout& container, bool row, float content_width,
                        float content_height, float e, FlexItem* item) {
  LayoutBox* b = ensure_box(child);
  if (!b) return false;
  const StyleLayout& l = child->computed_style->layout;
  const bool rtl = container.direction == KW_RTL;
  resolve_box_edges(layout, child, content_width);
  const float H = box_h(b);
  const float V = box_v(b);
  // Content-box lengths lack padding and border, so this amount is added to the base, minimum and
  // maximum below.
  const float main_pb = l.box_sizing == KW_BORDER_BOX ? 0.0f : (row ? H : V);
  // Physical edge index (top, right, bottom, left) of each flex edge.
  int edge[4];
  if (row) {
    // Right-to-left swaps the start and end edges here, and layout_flex mirrors the positions at
    // the end. The algorithm itself can then work from left to right.
    edge[FLEX_MAIN_START] = rtl ? 1 : 3;
    edge[FLEX_MAIN_END] = rtl ? 3 : 1;
    edge[FLEX_CROSS_START] = 0;
    edge[FLEX_CROSS_END] = 2;
  } else {
    edge[FLEX_MAIN_START] = 0;
    edge[FLEX_MAIN_END] = 2;
    edge[FLEX_CROSS_START] = rtl ? 1 : 3;
    edge[FLEX_CROSS_END] = rtl ? 3 : 1;
  }
  for (int i = 0; i < 4; ++i) {
    item->margin[i] = b->margin[edge[i]];
    item->auto_margin[i] = length_unit(l.margin[edge[i]]) == UNIT_AUTO ? 1 : 0;
  }
  item->order = l.order;
  item->grow = std::isfinite(l.flex_grow) && l.flex_grow > 0 ? l.flex_grow : 0.0f;
  item->shrink = std::isfinite(l.flex_shrink) && l.flex_shrink > 0 ? l.flex_shrink : 0.0f;
  item->align = l.align_self == KW_AUTO || l.align_self == 0 ? container.align_items : l.align_self;
  const CssLength& cross_prop = row ? l.height : l.width;
  const float h = row ? content_height : content_width;
  // A percentage of an unknown container size cannot be resolved, so it counts as automatic.
  item->cross_auto = length_unit(cross_prop) == UNIT_AUTO || (h < 0 && is_percent_length(cross_prop)) ? 1 : 0;

  const float lr_margins = b->margin[1] + b->margin[3];
  // In a column, an item with automatic width that is not stretched shrinks to its content. With
  // widths from 50 to 200, a space of 120 gives 120.
  if (!row && length_unit(l.width) == UNIT_AUTO) {
    const bool auto_cross = item->auto_margin[FLEX_CROSS_START] || item->auto_margin[FLEX_CROSS_END];
    const bool stretched = (item->align == KW_STRETCH || item->align == KW_NORMAL) && !auto_cross;
    if (!stretched) {
      float mn = 0;
      float mx = 0;
      intrinsic_widths(layout, child, &mn, &mx);
      item->definite_cross = std::fmax(mn, std::fmin(mx, content_width - lr_margins));
    }
  }

  const CssLength& main_prop = row ? l.width : l.height;
  // The base comes from the flex basis, then from the width or height, and last from the content.
  // A content-box basis of 100 with edges of 20 gives 120.
  float base = resolve_length(l.flex_basis, e, -1);
  if (base < 0) base = resolve_length(main_prop, e, -1);
  if (base >= 0) {
    base += main_pb;
  } else if (row) {
    float mn = 0;
    intrinsic_widths(layout, child, &mn, &base);
  } else {
    float w = resolve_length(l.width, content_width, -1);
    if (w >= 0) w += l.box_sizing == KW_BORDER_BOX ? 0.0f : H;
    else w = item->definite_cross >= 0 ? item->definite_cross : content_width - lr_margins;
    // A column item's content height is found by laying it out at its expected width. The cached
    // call lets later trials with the same inputs reuse the result.
    layout_node_cached(layout, child, content_width, content_height, std::fmax(0.0f, w), -1);
    base = child->layout_box ? child->layout_box->height : 0.0f;
  }
  item->base = base;

  const CssLength& min_prop = row ? l.min_width : l.min_height;
  // An automatic minimum keeps a row item from shrinking below its narrowest content, but just
  // when its overflow is visible. In a column it is 0.
  if (length_unit(min_prop) == UNIT_AUTO) {
    item->min_main = 0;
    if (row && l.overflow == KW_VISIBLE) {
      float mx = 0;
      intrinsic_widths(layout, child, &item->min_main, &mx);
    }
  } else {
    const float v = resolve_length(min_prop, e, -1);
    item->min_main = v < 0 ? 0.0f : v + main_pb;
  }
  const float mx = resolve_length(row ? l.max_width : l.max_height, e, -1);
  // -1 means there is no maximum.
  item->max_main = mx < 0 ? -1.0f : mx + main_pb;
  return true;
}

}  // namespace

bool text_takes_part(const Node* text) {
  std::uint32_t length = 0;
  const char* s = layout_text(text, &length);
  for (std::uint32_t i = 0; i < length; ++i) {
    if (!is_white(s[i])) return true;
  }
  return false;
}

// Lays out one item at its main and cross size, turned into width and height by the direction. A
// negative size is unknown. Text items are handled here because layout_node returns without doing
// anything for nodes that are not elements.
void layout_flex_item(LayoutContext* layout, FlexItem* item, bool row, float available_width, float available_height,
                      float main, float cross, bool cached) {
  Node* n = item->node;
  if (item->anonymous_text) {
    const float width = row ? main : (cross >= 0 ? cross : available_width);
    const float h = layout_anonymous_text(layout, n, std::fmax(0.0f, width));
    LayoutBox* tb = n->layout_box;
    if (!tb) return;
    tb->x = tb->y = 0;
    tb->width = std::fmax(0.0f, width);
    const float definite_height = row ? cross : main;
    // A known height overrides the measured one, for instance when the text item is stretched in a
    // row.
    tb->height = definite_height >= 0 ? definite_height : h;
    return;
  }
  const float dw = row ? main : cross;
  const float dh = row ? cross : main;
  if (cached) layout_node_cached(layout, n, available_width, available_height, dw, dh);
  else layout_node(layout, n, available_width, available_height, dw, dh);
}

float layout_flex(LayoutContext* layout, Node* container, float content_width, float content_height) {
  LayoutBox* cb = container->layout_box;
  const StyleLayout& l = container->computed_style->layout;
  const bool row = l.flex_direction != KW_COLUMN && l.flex_direction != KW_COLUMN_REVERSE;
  std::uint32_t count = 0;
  for (Node* c = container->first_child; c; c = c->next_sibling) count += item_node(c) ? 1 : 0;
  // The extra element keeps the requested size above 0 for a container without items, so a null
  // result means the allocation failed.
  auto* items = static_cast<FlexItem*>(
      arena_calloc(layout->arena, (std::uint64_t{count} + 1) * sizeof(FlexItem), alignof(FlexItem)));
  if (!items) return 0;

  FlexContainer fc{};
  fc.column = row ? 0 : 1;
  fc.reverse = l.flex_direction == KW_ROW_REVERSE || l.flex_direction == KW_COLUMN_REVERSE;
  fc.wrap = l.flex_wrap == KW_WRAP || l.flex_wrap == KW_WRAP_REVERSE;
  fc.main_size = row ? content_width : content_height;
  fc.cross_size = row ? content_height : content_width;
  const float column_gap = std::fmax(0.0f, resolve_length(l.column_gap, content_width, 0));
  const float row_gap = std::fmax(0.0f, resolve_length(l.row_gap, content_width, 0));
  fc.main_gap = row ? column_gap : row_gap;
  fc.cross_gap = row ? row_gap : column_gap;
  fc.justify_content = l.justify_content;
  fc.align_content = l.align_content;
  const float left = cb->border[3] + cb->padding[3];
  const float top = cb->border[0] + cb->padding[0];
  // The offsets make the resulting positions count from the container's border box, as the box
  // coordinates do.
  fc.main_offset = row ? left : top;
  fc.cross_offset = row ? top : left;

  std::uint32_t n = 0;
  for (Node* c = container->first_child; c && n < count; c = c->next_sibling) {
    if (!item_node(c)) continue;
    FlexItem* it = &items[n];
    *it = FlexItem{};
    it->node = c;
    it->definite_cross = -1;
    it->max_main = -1;
    it->align = l.align_items;
    const bool built = c->kind == NODE_TEXT
                           ? build_text_item(layout, c, row, content_width, it)
                           : build_element_item(layout, c, l, row, content_width, content_height, fc.main_size, it);
    // n is not raised for an item that could not be built, so the next child takes over its slot
    // and the array has no gaps.
    if (!built) continue;
    it->hypothetical = flex_hypothetical(it->base, it->min_main, it->max_main);
    ++n;
  }

  FlexPass pass{layout, row, content_width, content_height};
  const FlexResult r = flex_run(layout->arena, fc, items, n, FlexItemLayout{&pass, layout_callback});
  if (!r.ok) return 0;

  const bool rtl = l.direction == KW_RTL;
  for (std::uint32_t i = 0; i < n; ++i) {
    LayoutBox* b = items[i].node->layout_box;
    if (!b) continue;
    b->x = row ? items[i].main_pos : items[i].cross_pos;
    b->y = row ? items[i].cross_pos : items[i].main_pos;
    // Mirrors the item inside the content box. With content width 300, left edge 10 and an item 50
    // wide at x 10, the new x is 260 and the item ends at 310, the right edge of the content.
    if (rtl) b->x = content_width + 2 * left - b->x - b->width;
    // Relative offsets come after the mirroring, which would otherwise reverse them. Text items
    // are left out because they have no style of their own.
    if (!items[i].anonymous_text)
      apply_relative_offset(items[i].node->computed_style->layout, b, content_width, content_height);
  }
  if (n > 0) {
    // The container takes its baseline from the first item in the array, moved by that item's
    // position. If that item has none, the container's value is left as it was.
    const LayoutBox* first = items[0].node->layout_box;
    if (first && first->baseline >= 0) cb->baseline = first->baseline + first->y;
  }
  if (row) {
    cb->content_width = std::fmax(cb->content_width, r.main_extent);
    return r.cross_extent;
  }
  cb->content_width = std::fmax(cb->content_width, r.cross_extent);
  // A column with a known height reports at least that height, even if its items need less.
  return std::fmax(r.main_extent, fc.main_size >= 0 ? fc.main_size : 0.0f);
}

// Finds the container's narrowest and widest content width. Sizes are resolved against -1, since
// the container's own width is not yet known at this point.
void flex_intrinsic_widths(LayoutContext* layout, Node* container, float* out_min, float* out_max) {
  const StyleLayout& l = container->computed_style->layout;
  const bool row = l.flex_direction != KW_COLUMN && l.flex_direction != KW_COLUMN_REVERSE;
  const bool wrap = l.flex_wrap == KW_WRAP || l.flex_wrap == KW_WRAP_REVERSE;
  float sum_min = 0;
  float sum_max = 0;
  float big_min = 0;
  float big_max = 0;
  std::uint32_t n = 0;
  for (Node* c = container->first_child; c; c = c->next_sibling) {
    if (!item_node(c)) continue;
    float mn = 0;
    float mx = 0;
    intrinsic_widths(layout, c, &mn, &mx);
    if (c->kind == NODE_ELEMENT) {
      const StyleLayout& cl = c->computed_style->layout;
      const float margins = resolve_length(cl.margin[1], -1, 0) + resolve_length(cl.margin[3], -1, 0);
      mn += margins;
      mx += margins;
      if (row && length_unit(cl.flex_basis) == UNIT_PX && std::isfinite(cl.flex_basis.value)) {
        const float H = cl.box_sizing == KW_BORDER_BOX
                            ? 0.0f
                            : edges_sum(cl.padding[1], cl.padding[3], -1) + std::fmax(0.0f, cl.border_width[1]) +
                                  std::fmax(0.0f, cl.border_width[3]);
        // A fixed basis can raise the item's widest width but not lower it. A basis of 100 with
        // padding of 20 and margins of 10 gives 130.
        mx = std::fmax(mx, cl.flex_basis.value + H + margins);
      }
    }
    sum_min += mn;
    sum_max += mx;
    big_min = std::fmax(big_min, mn);
    big_max = std::fmax(big_max, mx);
    ++n;
  }
  const float gap = std::fmax(0.0f, resolve_length(row ? l.column_gap : l.row_gap, -1, 0));
  // Gaps lie between items, so three items with a gap of 10 add 20, and a single item adds
  // nothing.
  const float gaps = n > 1 ? gap * static_cast<float>(n - 1) : 0.0f;
  // Items in a row stand side by side, so their widths add up. If the row may wrap, the minimum is
  // the widest single item, because each can have a line to itself. In a column the widest item
  // decides both values and the gaps do not count.
  if (row) {
    *out_max = gaps + sum_max;
    *out_min = wrap ? big_min : gaps + sum_min;
  } else {
    *out_min = big_min;
    *out_max = big_max;
  }
}

}  // namespace tui
