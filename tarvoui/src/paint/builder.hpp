// State and helpers shared by the display-list builder's files.
#pragma once

#include "layout/layout.hpp"
#include "paint/display_list.hpp"

namespace tui {

struct paint_builder {
  Document* document;
  display_list* list;
  bool failed;
  int table_depth;
  float clip[4];  // x, y, width, height
  bool cull;
};

// A zero-filled item, or null with the failure flag set.
display_item* emit(paint_builder* b, std::uint8_t kind);
// Corner radii of a border box (top-left, top-right, bottom-right, bottom-left), scaled down
// when adjacent radii overlap.
void corner_radii(const computed_style* style, float width, float height, float out[4]);
// Colour with currentcolor replaced by the element's "color".
std::uint32_t resolved_colour(const computed_style* style, std::uint32_t colour);
// Outer shadows, backdrop filter, background colour and layers, inset shadows and borders of
// the border box at (x, y).
void paint_box_decorations(paint_builder* b, const Node* element, float x, float y);
// The background colour and layers only (table rows and row groups).
void paint_backgrounds(paint_builder* b, const Node* element, float x, float y);
void paint_outline(paint_builder* b, const Node* element, float x, float y);
void push_clip(paint_builder* b, float x, float y, float w, float h, const float radii[4]);
void pop_clip(paint_builder* b);

}  // namespace tui
