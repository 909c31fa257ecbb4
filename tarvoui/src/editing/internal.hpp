// Pieces the editing files share among themselves.
#pragma once

#include "editing/editing.hpp"

namespace tui {

// Enter in an input: a changed value is normalised (number inputs) and "change" fires.
bool commit_on_enter(Node* control);
void step_number_input(Node* control, int direction);

// Caret movement through the laid-out text. Each returns the new value offset.
std::uint32_t visual_step(Node* control, std::uint32_t caret, bool right);
std::uint32_t line_edge(Node* control, std::uint32_t caret, bool end);
// The position on the previous (direction -1) or next line at the caret's x.
std::uint32_t vertical_step(Node* control, std::uint32_t caret, int direction);
// The value offset nearest to a point in view coordinates.
std::uint32_t offset_at_point(Node* control, float x, float y);
// Whether the caret sits in a right-to-left fragment.
bool caret_in_rtl_fragment(Node* control, std::uint32_t caret);

// Word boundaries in logical order.
std::uint32_t next_word_boundary(TextView value, std::uint32_t offset);
std::uint32_t previous_word_start(TextView value, std::uint32_t offset);
std::uint32_t next_char(TextView value, std::uint32_t offset);
std::uint32_t previous_char(TextView value, std::uint32_t offset);

}  // namespace tui
