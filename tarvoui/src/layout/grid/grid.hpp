// Grid containers (display grid and inline-grid) inside the layout pass.
#pragma once

#include "layout/grid/alignment.hpp"
#include "layout/grid/placement.hpp"
#include "layout/grid/track_sizing.hpp"
#include "layout/layout.hpp"

namespace tui {

// Lays out the items of a grid container with content width cw, definite content height ch
// (or -1) and a minimum content height; returns the content height (the total row size).
float layout_grid(LayoutContext* layout, Node* container, float content_width, float content_height,
                  float min_content_height);
// Content-box min-content and max-content widths of a grid container.
void grid_intrinsic_widths(LayoutContext* layout, Node* container, float* min, float* max);
// Lays out one item at a border-box width and height (-1 for none); text items as one run.
void layout_grid_item(LayoutContext* layout, GridItem* item, float available_width, float available_height, float width,
                      float height, bool cached);
// The minimum content height an auto-height grid container passes on (from its min-height).
float grid_min_content_height(const Node* container, float content_height);

}  // namespace tui
