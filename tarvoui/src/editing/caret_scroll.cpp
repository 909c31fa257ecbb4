// Keeping the caret inside the control's content box: a textarea that scrolls moves its own
// scroll offsets (line by line when it snaps) and fires "scroll"; other controls move their
// edit scroll, the offset of the text inside the content box.
#include "editing/editing.hpp"
#include "layout/edit_scroll.hpp"
#include "layout/layout.hpp"
#include "dom/dom.hpp"
#include "scroll/scroll.hpp"

namespace tui {
namespace {

bool wraps(const Node* control) {
  const std::uint8_t ws = control->computed_style->layout.white_space;
  return ws != KW_PRE && ws != KW_NOWRAP;
}

// How far the offset must move so that [start, start + size) lies inside [low, high).
float needed_move(float start, float size, float low, float high) {
  if (start < low) return start - low;
  if (start + size > high) return start + size - high;
  return 0;
}

void scroll_textarea(Node* control, const tui_rect& caret, const tui_rect& content) {
  ScrollGeometry g;
  if (!scrollbar_geometry(control, &g)) return;
  float y = control->scroll_y;
  const float dy = needed_move(caret.y, caret.height, content.y, content.y + content.height);
  if (dy != 0) {
    y = y + dy < 0 ? 0 : y + dy;
    y = snap_scroll_y(control, y, g.range_y, dy < 0 ? SNAP_DOWNWARD : SNAP_UPWARD);
  }
  float x = control->scroll_x;
  if (!wraps(control)) x += needed_move(caret.x, caret.width, content.x, content.x + content.width);
  if (x != control->scroll_x || y != control->scroll_y) scroll_to(control, x, y);
}

// Left-to-right text never scrolls below 0, right-to-left text never above it; a wrapping
// textarea keeps its text where the lines put it.
void scroll_edit_text(Node* control, const tui_rect& caret, const tui_rect& content) {
  EditScroll scroll = control_edit_scroll(control);
  const bool rtl = control->computed_style->layout.direction == KW_RTL;
  if (!(is_textarea(control) && wraps(control))) {
    scroll.x += needed_move(caret.x, caret.width, content.x, content.x + content.width);
    scroll.x = rtl ? min_of(0.0f, scroll.x) : max_of(0.0f, scroll.x);
  }
  if (is_textarea(control)) {
    scroll.y += needed_move(caret.y, caret.height, content.y, content.y + content.height);
    scroll.y = max_of(0.0f, scroll.y);
  }
  const EditScroll before = control_edit_scroll(control);
  if (scroll.x != before.x || scroll.y != before.y) {
    set_control_edit_scroll(control, scroll);
    node_invalidate(control, DIRTY_PAINT);
  }
}

}  // namespace

void scroll_caret_into_view(Node* control) {
  tui_rect caret{};
  if (!control->computed_style || !input_caret_rect(control, &caret)) return;
  const LayoutBox* b = control->layout_box;
  const tui_rect box = node_viewport_rect(control);
  const tui_rect content{box.x + b->border[3] + b->padding[3], box.y + b->border[0] + b->padding[0],
                         max_of(0.0f, b->width - box_h(b)), max_of(0.0f, b->height - box_v(b))};
  if (is_textarea(control) && is_scroll_container(control)) {
    scroll_textarea(control, caret, content);
  } else {
    scroll_edit_text(control, caret, content);
  }
}

}  // namespace tui
