// The display-list builder: painting order over the laid-out tree, stacking contexts,
// transforms, opacity, filters, clips, text runs and scrollbars.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "atoms/hash.hpp"
#include "dom/tags.hpp"
#include "memory/memory.hpp"
#include "layout/layout.hpp"
#include "paint/builder.hpp"
#include "selection/selection.hpp"
#include "scroll/scroll.hpp"
#include "style/cascade.hpp"

namespace tui {
namespace {

// Walks the laid-out tree and appends display items in painting order, starting with the canvas
// colour. paint_node hands text to paint_text and elements to paint_element, which opens its
// groups, paints its own box, recurses through paint_children and closes the groups in reverse.
// Positioned elements are skipped in the normal walk and painted afterwards, in z order, by a
// stacking context that collects them. The shared PaintBuilder carries the clip and cull flag,
// which paint_element restores on leaving, and a failure flag that cuts the walk short.
constexpr float CULL_MARGIN = 32;
constexpr std::uint32_t THUMB_ALPHA_ACTIVE = 0x99;
constexpr std::uint32_t THUMB_ALPHA = 0x59;
constexpr const char* ELLIPSIS = "\xE2\x80\xA6";

void paint_node(PaintBuilder* builder, Node* node, float ox, float oy);

}  // namespace

bool culled(const PaintBuilder* builder, float x, float y, float w, float h) {
  if (!builder->cull) return false;
  // An empty clip hides everything, so the margin does not apply.
  if (!(builder->clip[2] > 0) || !(builder->clip[3] > 0)) return true;
  // The margin keeps items just outside the clip. With a clip from 0 to 800, an item starting at
  // 820 is kept (788 is below 800) and one at 840 is dropped.
  return x + w + CULL_MARGIN <= builder->clip[0] || y + h + CULL_MARGIN <= builder->clip[1] ||
         x - CULL_MARGIN >= builder->clip[0] + builder->clip[2] ||
         y - CULL_MARGIN >= builder->clip[1] + builder->clip[3];
}

void intersect_clip(PaintBuilder* builder, float x, float y, float w, float h) {
  const float x0 = std::fmax(builder->clip[0], x);
  const float y0 = std::fmax(builder->clip[1], y);
  const float x1 = std::fmin(builder->clip[0] + builder->clip[2], x + w);
  const float y1 = std::fmin(builder->clip[1] + builder->clip[3], y + h);
  builder->clip[0] = x0;
  builder->clip[1] = y0;
  // Rectangles that do not meet give a size of 0 rather than a negative one, which culled() then
  // reads as nothing visible.
  builder->clip[2] = std::fmax(0.0f, x1 - x0);
  builder->clip[3] = std::fmax(0.0f, y1 - y0);
}

namespace {

bool has_transform(const ComputedStyle* style) {
  return style->other.transform_count > 0 || style->other.individual_transforms;
}

// A position of 0 counts as static.
bool positioned(const Node* node) {
  return node->kind == NODE_ELEMENT && node->computed_style && node->computed_style->layout.position != KW_STATIC &&
         node->computed_style->layout.position != 0;
}

float filter_reach(const ComputedStyle* style) {
  float r = 0;
  for (std::uint8_t i = 0; i < style->paint.filter_count; ++i) {
    const FilterOp& f = style->paint.filters[i];
    if (f.kind == 1) r = std::fmax(r, 3 * f.amount);
    else if (f.kind == 10) r = std::fmax(r, 3 * f.amount + std::fmax(std::fabs(f.x), std::fabs(f.y)));
  }
  for (std::uint8_t i = 0; i < style->paint.box_shadow_count; ++i) {
    const Shadow& sh = style->paint.box_shadows[i];
    // The reach is one margin for all four sides, hence the larger offset. Offsets 0 and 4, blur
    // 10 and spread 2 give 4 + 20 + 2 = 26.
    r = std::fmax(r, std::fmax(std::fabs(sh.x), std::fabs(sh.y)) + 2 * sh.blur + sh.spread);
  }
  return r;
}

}  // namespace

void emit_text_run(PaintBuilder* builder, const ComputedStyle* style, const char* text, const LayoutRun& run, float x,
                   float y, std::uint32_t colour) {
  if (run.length == 0) return;
  float rx = x + run.x;
  float rw = run.width;
  std::uint32_t start = run.start;
  std::uint32_t length = run.length;
  FontDesc font;
  // Cleared with its padding, because these bytes are copied into the item and display_list_diff
  // compares items with memcmp.
  std::memset(&font, 0, sizeof font);
  style_font(style, &font);
  if (run.rtl) {
    // Leading and trailing spaces of a right-to-left run are not drawn.
    const TextMeasurer& m = builder->document->measurer;
    // Without a measuring function the spaces count as zero wide, so the run keeps its place and
    // width.
    const float space = m.measure ? m.measure(m.user_data, &builder->document->atoms, &font, " ", 1) : 0.0f;
    std::uint32_t lead = 0;
    while (lead < length && text[start + lead] == ' ') ++lead;
    // The trailing count stops where the leading one ended. A run of three spaces gives lead 3 and
    // trail 0, so length becomes 0 instead of wrapping.
    std::uint32_t trail = 0;
    while (trail < length - lead && text[start + length - 1 - trail] == ' ') ++trail;
    // In a right-to-left run the last characters are leftmost, so trailing spaces move the left
    // edge while both kinds reduce the width. One leading and two trailing spaces of width 4 shift
    // x by 8 and take 12 off the width.
    rx += space * static_cast<float>(trail);
    rw -= space * static_cast<float>(lead + trail);
    start += lead;
    length -= lead + trail;
    if (length == 0) return;
  }
  if (culled(builder, rx, y + run.y, rw, run.line_height)) return;
  DisplayItem* it = emit(builder, DL_TEXT);
  if (!it) return;
  it->text.x = rx;
  it->text.y = y + run.y;
  it->text.baseline = run.baseline;
  it->text.width = rw;
  it->text.height = run.line_height;
  // Points into the caller's text without copying, so that text has to outlive the list.
  it->text.text = text + start;
  it->text.length = length;
  it->text.hash = hash_bytes(text + start, length);
  std::memcpy(&it->text.font, &font, sizeof font);
  it->text.colour = colour;
  it->text.rtl = run.rtl;
}

namespace {

void paint_text(PaintBuilder* builder, Node* node, float ox, float oy) {
  const Node* p = node->parent;
  // Text nodes are painted with the style of their parent.
  if (!p || !p->computed_style || p->computed_style->paint.visibility == KW_HIDDEN) return;
  const ComputedStyle* s = p->computed_style;
  const LayoutBox* box = node->layout_box;
  std::uint32_t length = 0;
  const char* text = layout_text(node, &length);
  const float x = ox + box->x;
  const float y = oy + box->y;
  std::uint32_t selected_start = 0;
  std::uint32_t selected_end = 0;
  const bool selected = text_selection_range(builder->document, node, &selected_start, &selected_end) != 0;
  for (std::uint32_t i = 0; i < box->run_count && !builder->failed; ++i) {
    // A copy, since the ellipsis handling below moves and narrows the run without touching the
    // layout.
    LayoutRun r = box->runs[i];
    if (static_cast<std::uint64_t>(r.start) + r.length > length) continue;
    if (selected) {
      // Marks go in before the text so that the glyphs stay on top of them.
      paint_range_marks(builder, s, text, &r, 1, selected_start, selected_end, x, y, document_selection_colour(s), false);
    }
    float ellipsis_width = 0;
    if (r.ellipsis) {
      FontDesc font;
      std::memset(&font, 0, sizeof font);
      style_font(s, &font);
      const TextMeasurer& m = builder->document->measurer;
      ellipsis_width = m.measure ? m.measure(m.user_data, &builder->document->atoms, &font, ELLIPSIS, 3) : 0.0f;
      // Here the mark takes the left end of the run: with x 0, width 90 and a mark of 10, the mark
      // is at 0 and the text gets 10..90. Otherwise the text is unchanged and the mark follows at
      // 90.
      if (r.ellipsis == 2) {
        r.x += ellipsis_width;
        r.width -= ellipsis_width;
      }
    }
    // Goes backwards so that the first shadow in the style is painted last, above the others.
    for (int k = s->paint.text_shadow_count - 1; k >= 0; --k) {
      const Shadow& sh = s->paint.text_shadows[k];
      const std::uint32_t c = resolved_colour(s, sh.color);
      if ((c >> 24) == 0) continue;
      emit_text_run(builder, s, text, r, x + sh.x, y + sh.y, c);
    }
    emit_text_run(builder, s, text, r, x, y, s->paint.color);
    float left = 0;
    float width = 0;
    if (selected && s->paint.selection_color && s->paint.selection_color != s->paint.color &&
        run_selection_span(builder, s, text, r, selected_start, selected_end, &left, &width)) {
      const float none[4] = {0, 0, 0, 0};
      // The whole run is painted again under a clip of the selected span. Cutting the run up
      // instead could change shaping and shift the glyphs.
      push_clip(builder, x + left, y + r.y, width, r.line_height, none);
      emit_text_run(builder, s, text, r, x, y, s->paint.selection_color);
      pop_clip(builder);
    }
    if (r.ellipsis) {
      LayoutRun mark = r;
      mark.start = 0;
      // The ellipsis is one character but three bytes in UTF-8, and run lengths are in bytes.
      mark.length = 3;
      mark.width = ellipsis_width;
      mark.x = r.ellipsis == 2 ? r.x - ellipsis_width : r.x + r.width;
      emit_text_run(builder, s, ELLIPSIS, mark, x, y, s->paint.color);
    }
  }
}

void scrollbars(PaintBuilder* builder, const Node* element, float x, float y) {
  if (!is_scroll_container(element) || element->computed_style->paint.scrollbars_hidden) return;
  ScrollGeometry g;
  if (!scrollbar_geometry(element, &g)) return;
  // paint_element does not subtract the root's scroll offset from its children, unlike for other
  // scroll containers. This shift is the matching special case for the thumbs, so the two belong
  // together.
  if (is_root_element(element)) {
    x += element->scroll_x;
    y += element->scroll_y;
  }
  const Document* d = builder->document;
  const std::uint32_t rgb = element->computed_style->paint.color & 0xFFFFFFu;
  auto thumb = [&](float tx, float ty, float tw, float th, std::uint8_t bar) {
    // Bars are numbered from 1 (vertical 1, horizontal 2) while the drag axis starts at 0, hence
    // the + 1.
    const bool active = (d->scrollbar_hover == element && d->scrollbar_hover_bar == bar) ||
                        (d->scrollbar_drag == element && d->scrollbar_drag_axis + 1 == bar);
    DisplayItem* it = emit(builder, DL_RECT);
    if (!it) return;
    it->rect.bounds = ItemBounds{x + tx, y + ty, tw, th};
    // The thumb takes the element's text colour with its alpha replaced: 0xFF112233 becomes
    // 0x59112233 at rest and 0x99112233 when hovered or dragged.
    it->rect.colour = ((active ? THUMB_ALPHA_ACTIVE : THUMB_ALPHA) << 24) | rgb;
    const float r = std::fmin(tw, th) / 2;
    for (float& radius : it->rect.radii) radius = r;
  };
  if (g.range_y > 0) thumb(g.vthumb_x, g.vthumb_y, g.vthumb_width, g.vthumb_height, 1);
  if (g.range_x > 0) thumb(g.hthumb_x, g.hthumb_y, g.hthumb_width, g.hthumb_height, 2);
}

bool is_table(std::uint8_t display) { return display == DISPLAY_TABLE || display == DISPLAY_INLINE_TABLE; }

void table_row_backgrounds(PaintBuilder* builder, const Node* table, float x, float y) {
  for (const Node* c = table->first_child; c; c = c->next_sibling) {
    if (c->kind != NODE_ELEMENT || !c->computed_style || !c->layout_box) continue;
    const std::uint8_t d = c->computed_style->layout.display;
    if (d != DISPLAY_TABLE_ROW && d != DISPLAY_TABLE_ROW_GROUP) continue;
    const float cx = x + c->layout_box->x;
    const float cy = y + c->layout_box->y;
    // A hidden group loses just its own background. Its rows are still visited, since a row can
    // set its visibility back to visible.
    if (c->computed_style->paint.visibility != KW_HIDDEN) paint_backgrounds(builder, c, cx, cy);
    if (d != DISPLAY_TABLE_ROW_GROUP) continue;
    for (const Node* r = c->first_child; r; r = r->next_sibling) {
      if (r->kind != NODE_ELEMENT || !r->computed_style || !r->layout_box) continue;
      if (r->computed_style->layout.display != DISPLAY_TABLE_ROW) continue;
      if (r->computed_style->paint.visibility == KW_HIDDEN) continue;
      // Row positions are relative to the group, and rows come after it so that their backgrounds
      // cover the group's.
      paint_backgrounds(builder, r, cx + r->layout_box->x, cy + r->layout_box->y);
    }
  }
}

void paint_children(PaintBuilder* builder, Node* element, float x, float y) {
  const bool table = is_table(element->computed_style->layout.display);
  if (table) {
    // Row backgrounds go down before any cell is painted, so that a later row cannot cover a cell
    // reaching into it from above.
    table_row_backgrounds(builder, element, x, y);
    // Tells paint_element that row backgrounds are already done; otherwise they would be painted
    // twice and translucent ones would come out darker.
    ++builder->table_depth;
  }
  for (Node* c = element->first_child; c && !builder->failed; c = c->next_sibling) {
    if (c->kind == NODE_ELEMENT && c->computed_style && positioned(c)) continue;
    paint_node(builder, c, x, y);
  }
  if (table) --builder->table_depth;
  if (!creates_stacking_context(element) || builder->failed) return;
  // The buffer works as a stack: entries below base belong to outer contexts that are still being
  // painted.
  const std::uint32_t base = builder->positioned_top;
  // Collecting may write up to MAX_POSITIONED entries, so that much room has to exist above base
  // beforehand.
  if (builder->positioned_capacity - base < MAX_POSITIONED) {
    // Doubling keeps reallocations rare under deep nesting. The sum covers the first call, where
    // the capacity is 0.
    const std::uint64_t want = std::max<std::uint64_t>(base + MAX_POSITIONED, 2ull * builder->positioned_capacity);
    void* grown = want < 0x1000000 ? mem_realloc(builder->positioned, sizeof(PositionedEntry) * want) : nullptr;
    if (!grown) {
      builder->failed = true;
      return;
    }
    builder->positioned = static_cast<PositionedEntry*>(grown);
    builder->positioned_capacity = static_cast<std::uint32_t>(want);
  }
  const std::uint32_t count = collect_positioned_by_z(element, x, y, builder->positioned + base, MAX_POSITIONED);
  // Claims the entries before painting them, so that a nested context writes above them and not
  // over them.
  builder->positioned_top = base + count;
  for (std::uint32_t i = 0; i < count && !builder->failed; ++i) {
    const PositionedEntry entry = builder->positioned[base + i];  // the buffer may move while painting
    paint_node(builder, entry.element, entry.x, entry.y);
  }
  // Gives the slots back for the next context at this level.
  builder->positioned_top = base;
}

void paint_element(PaintBuilder* builder, Node* element, float ox, float oy) {
  const ComputedStyle* s = element->computed_style;
  const LayoutBox* box = element->layout_box;
  const bool root = is_root_element(element);
  float dx = 0;
  float dy = 0;
  box_offset(element, &dx, &dy);
  const float x = ox + dx;
  const float y = oy + dy;
  const bool hidden = s->paint.visibility == KW_HIDDEN;

  const bool transformed = has_transform(s);
  const bool saved_cull = builder->cull;
  if (transformed) {
    if (DisplayItem* it = emit(builder, DL_PUSH_TRANSFORM))
      element_transform(s, x, y, box->width, box->height, it->transform.m);
    // A transform can bring an item from outside the clip into view, and culled() does not take it
    // into account, so culling stays off for the whole subtree.
    builder->cull = false;
  }
  const bool filtered = s->paint.filter_count > 0 && !hidden;
  if (filtered) {
    // The filter area has to include what spills out of the box. A reach of 6 gives r 7, so a box
    // 100 wide gets bounds 114 wide.
    const float r = filter_reach(s) + 1;
    if (DisplayItem* it = emit(builder, DL_BEGIN_FILTER)) {
      it->filter.bounds = ItemBounds{x - r, y - r, box->width + 2 * r, box->height + 2 * r};
      // Points at the style's own filter array, which has to stay alive as long as the list.
      it->filter.filters = s->paint.filters;
      it->filter.count = s->paint.filter_count;
    }
  }
  const bool layered = s->paint.opacity < 1;
  if (layered) {
    if (DisplayItem* it = emit(builder, DL_PUSH_OPACITY)) it->opacity.opacity = s->paint.opacity;
  }

  const std::uint8_t d = s->layout.display;
  // Inside a table, table_row_backgrounds has already painted these. A row outside any table is
  // decorated like an ordinary box.
  const bool row_part = (d == DISPLAY_TABLE_ROW || d == DISPLAY_TABLE_ROW_GROUP) && builder->table_depth > 0;
  if (!hidden && !row_part) paint_box_decorations(builder, element, x, y);
  if (!hidden && element->tag_id == TAG_IMG) paint_replaced_image(builder, element, x, y);

  const bool clips = s->layout.overflow != KW_VISIBLE && s->layout.overflow != 0;
  float saved_clip[4];
  // Saved even when nothing clips; the copy is used just in the clipping case.
  std::memcpy(saved_clip, builder->clip, sizeof saved_clip);
  if (clips) {
    float radii[4];
    corner_radii(s, box->width, box->height, radii);
    const float shrink = std::fmin(box->border[0], box->border[3]);
    // The clip follows the inside of the border, so corners tighten by the border width: radius 8
    // with border 2 gives 6, and radius 1 gives 0.
    for (float& r : radii) r = r > 0 ? std::fmax(0.0f, r - shrink) : 0.0f;
    const float cx = x + box->border[3];
    const float cy = y + box->border[0];
    // Content is clipped to the area inside the borders, with the padding still included. The
    // element's own decorations were emitted earlier and are unaffected.
    const float cw = std::fmax(0.0f, box->width - box->border[1] - box->border[3]);
    const float ch = std::fmax(0.0f, box->height - box->border[0] - box->border[2]);
    push_clip(builder, cx, cy, cw, ch, radii);
    intersect_clip(builder, cx, cy, cw, ch);
  }

  // A box with its own text is a form control: that text is painted in place of the child nodes.
  const bool control = box->text != nullptr;
  if (control) {
    if (!hidden) paint_control_text(builder, element, x, y);
  } else {
    // Scrolling moves the content, not the box: at scroll_y 40, a child laid out at 100 is painted
    // at 60.
    paint_children(builder, element, root ? x : x - element->scroll_x, root ? y : y - element->scroll_y);
  }
  if (!hidden) paint_control_glyphs(builder, element, x, y);
  // Uses the unscrolled position and comes after the children, so the thumbs stay put above the
  // content.
  scrollbars(builder, element, x, y);
  if (clips) {
    pop_clip(builder);
    std::memcpy(builder->clip, saved_clip, sizeof saved_clip);
  }
  // Comes after the clip is closed, because an outline lies outside the border box and would be
  // cut off.
  if (!hidden) paint_outline(builder, element, x, y);
  // Groups close in the reverse of their opening order, since display_item_bounds matches each pop
  // to the latest open group.
  if (layered) emit(builder, DL_POP_OPACITY);
  if (filtered) emit(builder, DL_END_FILTER);
  if (transformed) emit(builder, DL_POP_TRANSFORM);
  builder->cull = saved_cull;
}

void paint_node(PaintBuilder* builder, Node* node, float ox, float oy) {
  // Nodes without a layout box are skipped with their whole subtree.
  if (builder->failed || !node->layout_box) return;
  if (node->kind == NODE_TEXT) {
    paint_text(builder, node, ox, oy);
    return;
  }
  if (node->kind != NODE_ELEMENT || !node->computed_style || node->computed_style->layout.display == DISPLAY_NONE)
    return;
  paint_element(builder, node, ox, oy);
}

void clear_paint_dirty(Node* top) {
  // Walks parent before children without recursion, so deep trees use no extra stack.
  for (Node* n = top; n;) {
    n->dirty = static_cast<std::uint8_t>(n->dirty & ~DIRTY_PAINT);
    if (n->first_child) {
      n = n->first_child;
      continue;
    }
    while (n != top && !n->next_sibling) n = n->parent;
    // Climbing ends at top, so siblings of the starting node are left alone.
    n = n == top ? nullptr : n->next_sibling;
  }
}

}  // namespace

int build_display_list(Document* document, DisplayList* list) {
  // Reset first, so that the early return below leaves an empty list and not the previous frame's.
  list->count = 0;
  Node* root = root_element(document);
  if (!root || !root->layout_box || !root->computed_style) return 0;
  PaintBuilder b{};
  b.document = document;
  b.list = list;
  b.clip[2] = document->viewport_width;
  b.clip[3] = document->viewport_height;
  // Without a viewport size the clip is empty and would cull everything, so culling is turned off
  // instead.
  b.cull = document->viewport_width > 0 && document->viewport_height > 0;
  std::uint32_t canvas = root->computed_style->paint.background_color;
  // If the root's background is fully transparent, the body's colour fills the canvas. It covers
  // the whole viewport, even where the page is shorter.
  if ((canvas >> 24) == 0 && document->body && document->body->computed_style)
    canvas = document->body->computed_style->paint.background_color;
  if ((canvas >> 24) != 0) {
    if (DisplayItem* it = emit(&b, DL_RECT)) {
      it->rect.bounds = ItemBounds{0, 0, document->viewport_width, document->viewport_height};
      it->rect.colour = canvas;
    }
  }
  paint_node(&b, root, 0, 0);
  mem_free(b.positioned);
  clear_paint_dirty(document->root);
  // After a failure the list may hold just part of the frame.
  return b.failed ? 5 : 0;
}

}  // namespace tui
