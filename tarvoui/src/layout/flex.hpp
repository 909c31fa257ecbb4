// Flex containers (display flex and inline-flex) inside the layout pass.
#pragma once

#include "layout/flex_algorithm.hpp"
#include "layout/layout.hpp"

namespace tui {

// Lays out the items of a flex container with content width cw and definite content height
// ch (or -1); returns the content height.
float layout_flex(LayoutContext* layout, Node* container, float content_width, float content_height);
// Content-box min-content and max-content widths of a flex container.
void flex_intrinsic_widths(LayoutContext* layout, Node* container, float* min, float* max);
// Lays out one item at its main size (width in rows, height in columns) and cross size (-1 for
// none), through the layout cache when cached is set.
void layout_flex_item(LayoutContext* layout, FlexItem* item, bool row, float available_width, float available_height,
                      float main, float cross, bool cached);
// A text child lays out as an anonymous item unless it is only white space.
bool text_takes_part(const Node* text);
// An anonymous text item laid out as one inline run of the given width, its runs relative to
// its own box; returns the height. The container's baseline and content width are left alone.
float layout_anonymous_text(LayoutContext* layout, Node* text, float width);

}  // namespace tui
