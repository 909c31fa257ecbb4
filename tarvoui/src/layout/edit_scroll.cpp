// The edit scroll of form controls, kept in their layout boxes.
#include "layout/edit_scroll.hpp"

#include "layout/layout.hpp"

namespace tui {
namespace {

// Keeps the text runs of a control in step with its edit scroll. The runs hold positions with the
// scroll already taken off. set_control_edit_scroll therefore shifts them by the difference, while
// apply_edit_scroll takes off the full offsets and must run once on freshly placed runs.
void shift_runs(LayoutBox* box, float dx, float dy) {
  for (std::uint32_t i = 0; i < box->run_count; ++i) {
    box->runs[i].x += dx;
    box->runs[i].y += dy;
  }
}

float finite_or_zero(float value) { return std::isfinite(value) ? value : 0.0f; }

}  // namespace

EditScroll control_edit_scroll(const Node* control) {
  const LayoutBox* box = control->layout_box;
  return box ? EditScroll{box->edit_scroll_x, box->edit_scroll_y} : EditScroll{0, 0};
}

void set_control_edit_scroll(Node* control, EditScroll scroll) {
  LayoutBox* box = ensure_box(control);
  if (!box) return;
  scroll.x = finite_or_zero(scroll.x);
  scroll.y = finite_or_zero(scroll.y);
  // Going from 10 to 25 moves the runs by -15, so this must come before the old offsets are
  // overwritten.
  shift_runs(box, box->edit_scroll_x - scroll.x, box->edit_scroll_y - scroll.y);
  box->edit_scroll_x = scroll.x;
  box->edit_scroll_y = scroll.y;
}

void apply_edit_scroll(Node* control, float text_height, float content_height) {
  LayoutBox* box = control->layout_box;
  if (!box || (box->edit_scroll_x == 0 && box->edit_scroll_y == 0)) return;
  if (content_height < 0) {
    box->edit_scroll_y = 0;
  } else {
    // A text 200 high in a content height of 120 scrolls by at most 80; a shorter text gives 0.
    box->edit_scroll_y = max_of(0.0f, min_of(box->edit_scroll_y, text_height - content_height));
  }
  shift_runs(box, -box->edit_scroll_x, -box->edit_scroll_y);
}

}  // namespace tui
