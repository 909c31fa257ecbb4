// The computed style record: what styling hands to layout, painting and animations.
// Records are built from a zeroed image and copied with memcpy only, so the bytewise
// comparison of the layout and paint groups never sees stray padding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "atoms/atom.hpp"
#include "css/values.hpp"
#include "css/vocabulary.hpp"  // keyword ids the fields hold

struct tui_node;

namespace tui {

struct CustomProperty {
  Atom name;
  std::uint16_t length;
  const char* text;  // NUL-terminated
};

enum DisplayKind : std::uint8_t {
  DISPLAY_NONE = 0, DISPLAY_BLOCK = 1, DISPLAY_FLEX = 2, DISPLAY_GRID = 3, DISPLAY_INLINE = 4,
  DISPLAY_INLINE_BLOCK = 5, DISPLAY_INLINE_FLEX = 6, DISPLAY_INLINE_GRID = 7, DISPLAY_TABLE = 8,
  DISPLAY_INLINE_TABLE = 9, DISPLAY_TABLE_ROW_GROUP = 10, DISPLAY_TABLE_ROW = 11, DISPLAY_TABLE_CELL = 12,
  DISPLAY_TABLE_CAPTION = 13, DISPLAY_TABLE_COLUMN = 14,
};

enum IndividualTransformBit : std::uint8_t { TRANSLATE_SET = 1, ROTATE_SET = 2, SCALE_SET = 4 };

// Everything that changes the layout: a difference here means relayout and repaint.
struct StyleLayout {
  const GridTrack* template_columns;
  const GridTrack* template_rows;
  const Atom* template_areas;  // rows x columns, row by row
  CssLength width, height, min_width, min_height, max_width, max_height;  // max: unit 0 = none
  CssLength margin[4], padding[4], inset[4];  // top, right, bottom, left
  float border_width[4];
  float flex_grow, flex_shrink;
  CssLength flex_basis;
  CssLength row_gap, column_gap;
  GridTrack auto_columns, auto_rows;
  Atom area_name;
  float aspect_ratio;  // 0 auto
  float border_spacing_h, border_spacing_v;
  CssLength text_indent;
  Atom font_family;
  Atom language;
  float font_size;
  float font_weight;
  CssLength line_height;  // unit 0: a multiple of the font size
  float letter_spacing;
  std::uint16_t template_columns_count, template_rows_count;
  std::int16_t column_start, row_start, column_end, row_end;  // 0 auto, -n span n
  std::int16_t order;
  std::uint8_t display, position, box_sizing, overflow, scrollbar_gutter;
  std::uint8_t flex_direction, flex_wrap, align_items, align_self, justify_content, align_content;
  std::uint8_t justify_items, justify_self;
  std::uint8_t template_area_rows, template_area_columns;
  std::uint8_t overflow_wrap, list_style_type, list_inside, border_collapse, table_layout_fixed;
  std::uint8_t line_clamp, user_select;
  std::uint8_t text_align, direction, unicode_bidi, white_space, word_break, font_style, text_overflow,
      text_transform, float_, clear;
  std::uint8_t flow_root, vertical_align;
};

// What only repaints.
struct StylePaint {
  const Shadow* text_shadows;
  const BgLayer* background_layers;
  const Shadow* box_shadows;
  const FilterOp* filters;
  const FilterOp* backdrop_filters;
  std::uint32_t color, accent_color, caret_color, placeholder_color, background_color;
  std::uint32_t border_color[4];
  std::uint32_t outline_color;
  std::uint32_t selection_background, selection_color, inactive_selection_background;
  CssLength radius[4];  // top-left, top-right, bottom-right, bottom-left
  CssLength object_position_x, object_position_y;
  float opacity;
  std::int32_t z_index;
  float outline_width, outline_offset;
  std::uint8_t caret_color_set, border_style, outline_style, z_index_auto, cursor, text_decoration;
  std::uint8_t visibility, pointer_events, scrollbars_hidden, scroll_snap, overflow_clip, object_fit;
  std::uint8_t text_shadow_count, background_layer_count, box_shadow_count, filter_count,
      backdrop_filter_count;
};

// Compared by the restyle only through the transform list.
struct StyleOther {
  const TransformOp* transforms;
  const TransitionEntry* transitions;
  const AnimationEntry* animations;
  const CustomProperty* custom;
  TransformOp translate, rotate, scale;
  CssLength transform_origin_x, transform_origin_y;
  Atom content;
  std::uint16_t transform_count, transition_count, animation_count, custom_count;
  std::uint8_t individual_transforms, content_is_string;
};

struct ComputedStyle {
  StyleLayout layout;
  StylePaint paint;
  StyleOther other;
};

inline bool same_layout(const ComputedStyle& a, const ComputedStyle& b) {
  return std::memcmp(&a.layout, &b.layout, sizeof a.layout) == 0;
}
inline bool same_paint(const ComputedStyle& a, const ComputedStyle& b) {
  return std::memcmp(&a.paint, &b.paint, sizeof a.paint) == 0;
}
inline bool same_transforms(const ComputedStyle& a, const ComputedStyle& b) {
  if (a.other.transform_count != b.other.transform_count) return false;
  if (a.other.transform_count == 0 || a.other.transforms == b.other.transforms) return true;
  return std::memcmp(a.other.transforms, b.other.transforms, sizeof(TransformOp) * a.other.transform_count) == 0;
}
inline void copy_style(ComputedStyle* to, const ComputedStyle* from) { std::memcpy(to, from, sizeof *to); }

// The display kind a "display" keyword stands for.
std::uint8_t display_kind_of(std::uint16_t keyword);

// Fills the record with the initial values; font_family is the atom of "sans-serif".
void initial_style(AtomTable* atoms, ComputedStyle* style);
// Copies every inherited field from the parent (lists by pointer).
void inherit_properties(ComputedStyle* style, const ComputedStyle* parent);
// Copies the fields of one (physical) property.
void copy_property(ComputedStyle* to, const ComputedStyle* from, int property);

// An element's computed background colour (0xAARRGGBB), 0 while it has no computed style.
std::uint32_t computed_background(const ::tui_node* element);
bool has_computed_style(const ::tui_node* element);

}  // namespace tui
