// The display list: a flat array of drawing items in painting order, bracketed by push and pop
// items. Items are plain zero-filled records, compared bytewise from frame to frame; what they
// point to (texts, gradients, filters, images) belongs to the document.
#pragma once

#include <cstdint>
#include <type_traits>

#include "css/values.hpp"
#include "dom/document.hpp"
#include "tarvoui/tarvoui.h"
#include "text/measurer.hpp"

namespace tui {

enum DisplayItemKind : std::uint8_t {
  DL_RECT = 1, DL_BORDER = 2, DL_TEXT = 3, DL_IMAGE = 4, DL_GRADIENT = 5, DL_PUSH_CLIP = 6,
  DL_POP_CLIP = 7, DL_PUSH_TRANSFORM = 8, DL_POP_TRANSFORM = 9, DL_PUSH_OPACITY = 10,
  DL_POP_OPACITY = 11, DL_BEGIN_FILTER = 12, DL_END_FILTER = 13, DL_BACKDROP = 14,
};

enum BorderLineStyle : std::uint8_t { LINE_SOLID = 0, LINE_DASHED = 1, LINE_DOTTED = 2 };

struct ItemBounds {
  float x, y, width, height;
};

struct RectItem {
  ItemBounds bounds;
  std::uint32_t colour;
  float radii[4];  // top-left, top-right, bottom-right, bottom-left
};

struct BorderItem {
  ItemBounds bounds;  // outer edge
  float widths[4];     // top, right, bottom, left
  std::uint32_t colours[4];
  float radii[4];
  std::uint8_t style;
};

struct TextItem {
  float x, y, baseline, width, height;
  const char* text;
  std::uint32_t length;
  std::uint32_t hash;
  FontDesc font;
  std::uint32_t colour;
  std::uint8_t rtl;
};

struct ImageItem {
  ItemBounds tile;
  float source[4];
  const void* image;  // image registry entry
  std::uint8_t repeat_x, repeat_y;
  ItemBounds area;
  std::uint32_t colour;
};

struct GradientItem {
  ItemBounds bounds;
  float radii[4];
  const Gradient* fill;
};

struct ClipItem {
  ItemBounds bounds;
  float radii[4];
};

struct TransformItem {
  float m[6];  // (x, y) -> (a x + c y + e, b x + d y + f)
};

struct OpacityItem {
  float opacity;
};

struct FilterItem {
  ItemBounds bounds;
  const FilterOp* filters;
  std::uint8_t count;
};

struct BackdropItem {
  ItemBounds bounds;
  float radii[4];
  const FilterOp* filters;
  std::uint8_t count;
};

struct DisplayItem {
  std::uint8_t kind;
  union {
    RectItem rect;
    BorderItem border;
    TextItem text;
    ImageItem image;
    GradientItem gradient;
    ClipItem clip;
    TransformItem transform;
    OpacityItem opacity;
    FilterItem filter;
    BackdropItem backdrop;
  };
};
static_assert(std::is_trivially_copyable_v<DisplayItem>);

struct DisplayList {
  DisplayItem* items;
  std::uint32_t count;
  std::uint32_t capacity;
};

void display_list_init(DisplayList* list);
void display_list_free(DisplayList* list);
// A zero-filled item of the kind at the end of the list, or null when the array cannot grow
// (capacity 256 first, then doubling).
DisplayItem* display_list_append(DisplayList* list, std::uint8_t kind);

// Builds the list of the laid-out document: 0, or 5 when an append failed (the list then holds
// what was built so far).
int build_display_list(Document* document, DisplayList* list);
// True with the damaged rectangle (possibly empty) and an owned array of per-item bounds of the
// current list; false when the frame must be painted in full.
bool display_list_diff(const DisplayList* previous, const DisplayList* current, tui_rect* damage,
                      tui_rect** item_bounds);
// Bounds in view coordinates of every item (out has one entry per item).
void display_item_bounds(const DisplayList* list, tui_rect* out);
// Rounds a rectangle (and optional top, right, bottom, left widths) to device pixels of an
// axis-aligned matrix; 0 (nothing changed) when the matrix rotates or skews.
int snap_rect_to_pixels(float rect[4], float* widths, const float matrix[6]);
struct ComputedStyle;
// The 2x3 matrix of an element's transforms for its border box at (x, y).
void element_transform(const ComputedStyle* style, float x, float y, float width, float height, float out[6]);

}  // namespace tui
