// The edit scroll of a form control: the offset of its text inside the content box, which
// text editing moves to keep the caret visible and layout keeps inside the text's extent.
#pragma once

#include "dom/node.hpp"

namespace tui {

struct EditScroll {
  float x, y;
};

// {0, 0} for a control that was never laid out.
EditScroll control_edit_scroll(const Node* control);
// Moves the laid-out text by the change at once, so a repaint shows it without a relayout;
// the next layout clamps the offsets to the text again.
void set_control_edit_scroll(Node* control, EditScroll scroll);
// After the control's text was laid out: the vertical offset stays within the text below
// the definite content height (0 when the height is auto), and the runs take both offsets.
void apply_edit_scroll(Node* control, float text_height, float content_height);

}  // namespace tui
