// State and helpers shared by the display-list builder's files.
#pragma once

#include "layout/layout.hpp"
#include "paint/display_list.hpp"
#include "scroll/scroll.hpp"

namespace tui {

struct PaintBuilder {
  Document* document;
  DisplayList* list;
  bool failed;
  int table_depth;
  float clip[4];  // x, y, width, height
  bool cull;
  // Positioned descendants of the stacking contexts being painted, innermost last; one buffer
  // per build, grown as nesting needs.
  PositionedEntry* positioned;
  std::uint32_t positioned_capacity;
  std::uint32_t positioned_top;
};

// A zero-filled item, or null with the failure flag set.
DisplayItem* emit(PaintBuilder* builder, std::uint8_t kind);
// Corner radii of a border box (top-left, top-right, bottom-right, bottom-left), scaled down
// when adjacent radii overlap.
void corner_radii(const ComputedStyle* style, float width, float height, float out[4]);
// Colour with currentcolor replaced by the element's "color".
std::uint32_t resolved_colour(const ComputedStyle* style, std::uint32_t colour);
// Outer shadows, backdrop filter, background colour and layers, inset shadows and borders of
// the border box at (x, y).
void paint_box_decorations(PaintBuilder* builder, const Node* element, float x, float y);
// The background colour and layers only (table rows and row groups).
void paint_backgrounds(PaintBuilder* builder, const Node* element, float x, float y);
void paint_outline(PaintBuilder* builder, const Node* element, float x, float y);
// One background image layer of the border box at (x, y), clipped where it must be.
void paint_image_layer(PaintBuilder* builder, const Node* element, const BgLayer& layer, float x, float y,
                       const float radii[4]);
// An img element's image placed in its content box by object-fit and object-position.
void paint_replaced_image(PaintBuilder* builder, const Node* element, float x, float y);
// One text run item for a run of text (right-to-left runs lose their outer spaces); nothing for
// empty or culled runs.
void emit_text_run(PaintBuilder* builder, const ComputedStyle* style, const char* text, const LayoutRun& run, float x,
                   float y, std::uint32_t colour);
// The shown text of a form control, clipped where the control clips it.
void paint_control_text(PaintBuilder* builder, const Node* control, float x, float y);
// Check marks, radio dots and the select chevron.
void paint_control_glyphs(PaintBuilder* builder, const Node* control, float x, float y);
// Selections and the caret: the span of [start, end) within a run (false when they do not
// overlap), rectangles (or underlines) over a byte range of runs, the colour of the document
// selection, and a text control's selection and caret.
bool run_selection_span(PaintBuilder* builder, const ComputedStyle* style, const char* text, const LayoutRun& run,
                        std::uint32_t start, std::uint32_t end, float* left, float* width);
void paint_range_marks(PaintBuilder* builder, const ComputedStyle* style, const char* text, const LayoutRun* runs,
                       std::uint32_t run_count, std::uint32_t start, std::uint32_t end, float x, float y,
                       std::uint32_t colour, bool underline);
std::uint32_t document_selection_colour(const ComputedStyle* style);
void paint_control_selection(PaintBuilder* builder, const Node* control, float x, float y);
void paint_control_caret(PaintBuilder* builder, const Node* control, float x, float y);
bool culled(const PaintBuilder* builder, float x, float y, float w, float h);
void intersect_clip(PaintBuilder* builder, float x, float y, float w, float h);
void push_clip(PaintBuilder* builder, float x, float y, float w, float h, const float radii[4]);
void pop_clip(PaintBuilder* builder);

}  // namespace tui
