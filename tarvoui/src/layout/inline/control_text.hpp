// Text of form controls: one line for inputs and selects, wrapped lines for text areas.
#pragma once

#include "layout/inline/inline_items.hpp"

namespace tui {

// End byte of the longest prefix of [start, end) that fits width, breaking only where a line
// may break (between CJK code points, or anywhere with break_anywhere); with force, the first
// piece is taken even when it overflows.
std::uint32_t fit_text_prefix(LayoutContext* layout, const ComputedStyle* style, const char* text, std::uint32_t start,
                              std::uint32_t end, float width, std::uint8_t word_break, bool break_anywhere,
                              bool force);
// Runs of one line segment in visual order from x; width -1 measures. Returns the total width.
float emit_text_runs(LayoutContext* layout, LayoutBox* box, const ComputedStyle* style, std::uint32_t start,
                     std::uint32_t length, bool rtl, float width, float x, float y, float line_height,
                     float baseline);
// Lays out the shown text (control_display_text) of a text or button input, a select or a
// textarea inside its content width; returns the content height.
float layout_control_text(LayoutContext* layout, Node* element, float content_width);
// The same with the shown text given; it is copied into the box.
float layout_control_text_shown(LayoutContext* layout, Node* element, float content_width, const char* text,
                                std::uint32_t length, bool placeholder);

}  // namespace tui
