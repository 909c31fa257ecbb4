// Block flow: block-level children stacked with sibling margin collapsing, clearance,
// auto-margin centring and right-to-left placement; inline-level runs go to inline formatting.
#include <cmath>

#include "dom/tags.hpp"
#include "layout/layout.hpp"

namespace tui {
namespace {

// Stacks an element's children from top to bottom and returns the height they use. Consecutive
// inline-level children, text and floats included, are gathered into a run that end_run lays out
// when a block or the end of the list comes. Each block is placed after clearance, margin
// collapsing and the search for room beside floats. The float context is shared with descendants,
// so its origin moves to the child's content box for layout_node and is put back afterwards.
bool is_flex_or_grid(std::uint8_t display) {
  return display == DISPLAY_FLEX || display == DISPLAY_GRID || display == DISPLAY_INLINE_FLEX ||
         display == DISPLAY_INLINE_GRID;
}

// y is the bottom of the content placed so far, without the margin held in pending; that one waits
// because the next block's top margin may absorb it.
struct FlowState {
  float y = 0;
  float pending = 0;  // bottom margin of the previous block
  bool after_block = false;
  bool first_block = true;
  float widest = 0;
};

}  // namespace

bool is_inline_level(const Node* child) {
  if (child->kind == NODE_TEXT) return true;
  const StyleLayout& l = child->computed_style->layout;
  // A float joins the inline run whatever its display, so inline layout gets to place it.
  if (l.float_ == KW_LEFT || l.float_ == KW_RIGHT) return true;
  switch (l.display) {
    case DISPLAY_INLINE: case DISPLAY_INLINE_BLOCK: case DISPLAY_INLINE_FLEX: case DISPLAY_INLINE_GRID:
    case DISPLAY_INLINE_TABLE:
      return true;
    default: return false;
  }
}

// True for a box that keeps outside floats out of its content. layout_block_flow fits such a box
// into the free band beside floats instead of letting it run under them.
bool starts_float_context(const Node* node) {
  if (is_root_element(node)) return true;
  if (!node->parent || node->parent->kind != NODE_ELEMENT) return true;
  const StyleLayout& l = node->computed_style->layout;
  if (l.overflow != KW_VISIBLE || l.flow_root || l.position == KW_ABSOLUTE || l.position == KW_FIXED) return true;
  if (l.float_ == KW_LEFT || l.float_ == KW_RIGHT) return true;
  switch (l.display) {
    case DISPLAY_INLINE_BLOCK: case DISPLAY_FLEX: case DISPLAY_GRID: case DISPLAY_INLINE_FLEX:
    case DISPLAY_INLINE_GRID: case DISPLAY_TABLE: case DISPLAY_INLINE_TABLE: case DISPLAY_TABLE_CELL:
    case DISPLAY_TABLE_CAPTION:
      return true;
    default: break;
  }
  // Children of flex and grid containers count whatever their own display.
  const ComputedStyle* ps = node->parent->computed_style;
  if (ps && is_flex_or_grid(ps->layout.display)) return true;
  return node->tag_id == TAG_BUTTON || node->tag_id == TAG_INPUT || node->tag_id == TAG_SELECT ||
         node->tag_id == TAG_TEXTAREA;
}

float layout_block_flow(LayoutContext* layout, Node* element, float content_width, float content_height) {
  LayoutBox* eb = element->layout_box;
  FloatContext* fc = layout->floats;
  const StyleLayout& el = element->computed_style->layout;
  const bool rtl = el.direction == KW_RTL;
  const float left = eb->padding[3] + eb->border[3];
  const float top = eb->padding[0] + eb->border[0];
  // The padding absorbs the gutter first: content 300, right padding 5 and gutter 10 put the limit
  // 295 from the origin. Right-to-left text reserves the left side instead.
  if (eb->gutter > 0) {
    if (rtl) layout->left_limit = fc->origin_x - eb->padding[3] + eb->gutter;
    else layout->right_limit = fc->origin_x + content_width + eb->padding[1] - eb->gutter;
  }

  FlowState st;
  Node* run_start = nullptr;
  auto end_run = [&](Node* end) {
    if (!run_start) return;
    const float ox = fc->origin_x;
    const float x = max_of(0.0f, layout->left_limit - ox) + left;
    // Inline content does not collapse margins, so the previous block's bottom margin is added in
    // full.
    const float margin = st.after_block ? st.pending : 0.0f;
    float width = min_of(content_width, layout->right_limit - ox) - max_of(0.0f, layout->left_limit - ox);
    // Written as a negated test so that NaN also becomes 0.
    if (!(width > 0)) width = 0;
    const float h = layout_inline_run(layout, element, run_start, end, x, top + st.y + margin, width, content_height);
    st.y += h + margin;
    st.pending = 0;
    st.after_block = false;
    run_start = nullptr;
  };

  for (Node* c = element->first_child; c; c = c->next_sibling) {
    if (!takes_part(c)) continue;
    if (is_inline_level(c)) {
      if (!run_start) run_start = c;
      continue;
    }
    end_run(c);
    const ComputedStyle* cs = c->computed_style;
    const StyleLayout& l = cs->layout;

    bool cleared = false;
    if (l.clear != KW_NONE && l.clear != 0 && fc->count > 0) {
      const float c_bottom = float_clear_bottom(fc, l.clear) - fc->origin_y;
      const float current = st.first_block ? 0.0f : st.y + st.pending;
      // With y 40, pending 10 and a float ending at 80, the block moves to 80 and the pending
      // margin is dropped. A float that ends higher changes nothing.
      if (c_bottom > current) {
        st.y = c_bottom;
        st.pending = 0;
        cleared = true;
      }
    }
    // Below a float bottom a negative top margin would pull the block back over the float.
    const float t = resolve_length(l.margin[0], content_width, 0);
    // Margins of 20 and 30 give a gap of 30, not 50. A first block that was not cleared keeps its
    // own margin, even a negative one.
    const float collapsed = st.first_block && !cleared ? t : max_of(st.pending, t);

    float available = content_width;
    float shift = 0;
    if (fc->count > 0 && starts_float_context(c)) {
      float bl = 0;
      float br = 0;
      const float band_y = fc->origin_y + st.y + collapsed;
      // Floats are stored in the context's coordinates. In a 300 wide content box with a 100 wide
      // left float, the band starts 100 in, so available is 200 and shift is 100.
      float_band(fc, band_y, 1, fc->origin_x, fc->origin_x + content_width, &bl, &br);
      available = br - bl;
      shift = bl - fc->origin_x;
    }

    // Edges are resolved by layout_node; the origin needs them first.
    LayoutBox* cb = ensure_box(c);
    if (!cb) continue;
    const float saved_ox = fc->origin_x;
    const float saved_oy = fc->origin_y;
    // Percentages resolve against the narrowed width that layout_node also receives, so this
    // origin matches the edges it computes.
    const float ml = resolve_length(l.margin[3], max_of(0.0f, available), 0);
    const float pl = resolve_length(l.padding[3], max_of(0.0f, available), 0);
    const float pt = resolve_length(l.padding[0], max_of(0.0f, available), 0);
    fc->origin_x = saved_ox + shift + ml + l.border_width[3] + pl;
    fc->origin_y = saved_oy + st.y + collapsed + l.border_width[0] + pt;
    layout_node(layout, c, available, content_height, -1, -1);
    // Without the restore, later siblings would test floats from this child's position.
    fc->origin_x = saved_ox;
    fc->origin_y = saved_oy;

    float j = cb->margin[3];
    const float k = available - cb->width - cb->margin[3] - cb->margin[1];
    const bool auto_left = length_unit(l.margin[3]) == UNIT_AUTO;
    const bool auto_right = length_unit(l.margin[1]) == UNIT_AUTO;
    // Free space of 200 with both margins auto shifts the box by 100, which centres it; with only
    // the left one auto it shifts by the full 200.
    if (length_unit(l.width) != UNIT_AUTO && k > 0 && auto_left) j += auto_right ? k / 2 : k;
    // Right-to-left boxes align to the right edge. A negative k is applied too, so a box 50 too
    // wide sticks out 50 on the left.
    if (rtl && !(k > 0 && (auto_left || auto_right))) j += k;
    cb->x = left + j + shift;
    cb->y = top + st.y + collapsed;
    // The offset changes only the box's position; the next lines advance by height, so siblings
    // stay where they were.
    apply_relative_offset(l, cb, available, content_height);
    st.y = collapsed + st.y + cb->height;
    st.pending = cb->margin[2];
    st.after_block = true;
    st.first_block = false;
    // Overflow counts on the side where it occurs: right-to-left with available 300 and j -50
    // gives 350.
    const float extent = rtl ? available - min_of(j, 0.0f) : j + cb->width + cb->margin[1];
    st.widest = max_of(st.widest, extent);
  }
  end_run(nullptr);
  eb->content_width = max_of(eb->content_width, st.widest);
  // The last block's bottom margin counts towards the height; it is not passed on to the parent.
  return st.y + st.pending;
}

}  // namespace tui
