/*
 * Builds and edits computed style records, the flat structs that hold one element's resolved CSS
 * values. A record is first filled by initial_style, then inherit_properties overwrites the
 * inherited fields with the parent's, and copy_property can afterwards move one property from one
 * record to another. That last step is table driven: fields_of turns a property id into byte
 * ranges inside ComputedStyle, and copy_range copies those bytes. A new property therefore needs a
 * default, a decision on inheritance and an entry in fields_of, and these must agree with each
 * other.
 */
#include "style/computed_style.hpp"

#include "css/vocabulary.hpp"

namespace tui {
namespace {

constexpr CssLength px(float value) { return CssLength{value, UNIT_PX}; }
// The unit alone carries the meaning here; the 0 is just a filler value.
constexpr CssLength auto_length() { return CssLength{0, UNIT_AUTO}; }
// Takes the percentage as written, so one half is percent(50), not percent(0.5).
constexpr CssLength percent(float value) { return CssLength{value, UNIT_PERCENT}; }

// A run of bytes inside ComputedStyle, counted from the start of the record. Both numbers are 16
// bits wide, so the record has to stay below 65536 bytes or the casts that fill them would cut off
// the high bits. A size of 0 means there is nothing to copy.
struct FieldRange {
  std::uint16_t offset = 0, size = 0;
};
// Up to two ranges for one property. An entry that is not filled in keeps size 0, which copy_range
// skips, so callers can pass both without checking.
struct PropertyFields {
  FieldRange f[2];
};

// Offset and size come from the same member name, so resizing or moving a field needs no change in
// the table. An array member is covered whole.
#define TUI_FIELD(member) FieldRange{static_cast<std::uint16_t>(offsetof(ComputedStyle, member)), \
                                      static_cast<std::uint16_t>(sizeof(ComputedStyle::member))}
// Covers several CssLength members that sit next to each other, starting at the named one. With
// transform_origin_x and 2 it spans two lengths, so transform_origin_y must be declared directly
// after transform_origin_x; the same holds for the object_position pair.
#define TUI_FIELDS(first, count_of)                                                                 \
  FieldRange{static_cast<std::uint16_t>(offsetof(ComputedStyle, first)),                          \
              static_cast<std::uint16_t>(sizeof(CssLength) * (count_of))}

// Where each property lives in the record; properties with two separate fields use both.
PropertyFields fields_of(int property) {
  // Starts with two empty ranges, so an id that matches nothing below returns them unchanged and
  // copying it has no effect.
  PropertyFields r{};
  auto one = [&](FieldRange a) { r.f[0] = a; };
  auto two = [&](FieldRange a, FieldRange b) { r.f[0] = a; r.f[1] = b; };
  switch (property) {
    // display_kind_of gives DISPLAY_BLOCK for both KW_BLOCK and KW_FLOW_ROOT, so the display value
    // cannot tell them apart. The flow_root field has to travel with it.
    case P_DISPLAY: two(TUI_FIELD(layout.display), TUI_FIELD(layout.flow_root)); break;
    case P_POSITION: one(TUI_FIELD(layout.position)); break;
    case P_BOX_SIZING: one(TUI_FIELD(layout.box_sizing)); break;
    case P_OVERFLOW: one(TUI_FIELD(layout.overflow)); break;
    // The number and its auto flag form one value. Copying the number alone could leave a stale
    // flag that contradicts it.
    case P_Z_INDEX: two(TUI_FIELD(paint.z_index), TUI_FIELD(paint.z_index_auto)); break;
    case P_WIDTH: one(TUI_FIELD(layout.width)); break;
    case P_HEIGHT: one(TUI_FIELD(layout.height)); break;
    case P_MIN_WIDTH: one(TUI_FIELD(layout.min_width)); break;
    case P_MIN_HEIGHT: one(TUI_FIELD(layout.min_height)); break;
    case P_MAX_WIDTH: one(TUI_FIELD(layout.max_width)); break;
    case P_MAX_HEIGHT: one(TUI_FIELD(layout.max_height)); break;
    case P_FLEX_DIRECTION: one(TUI_FIELD(layout.flex_direction)); break;
    case P_FLEX_WRAP: one(TUI_FIELD(layout.flex_wrap)); break;
    case P_FLEX_GROW: one(TUI_FIELD(layout.flex_grow)); break;
    case P_FLEX_SHRINK: one(TUI_FIELD(layout.flex_shrink)); break;
    case P_FLEX_BASIS: one(TUI_FIELD(layout.flex_basis)); break;
    case P_ALIGN_ITEMS: one(TUI_FIELD(layout.align_items)); break;
    case P_ALIGN_SELF: one(TUI_FIELD(layout.align_self)); break;
    case P_ALIGN_CONTENT: one(TUI_FIELD(layout.align_content)); break;
    case P_JUSTIFY_CONTENT: one(TUI_FIELD(layout.justify_content)); break;
    case P_ROW_GAP: one(TUI_FIELD(layout.row_gap)); break;
    case P_COLUMN_GAP: one(TUI_FIELD(layout.column_gap)); break;
    // Lists are copied together with their count, here and in the similar cases below, so that the
    // count never describes another record's entries.
    case P_GRID_TEMPLATE_COLUMNS:
      two(TUI_FIELD(layout.template_columns), TUI_FIELD(layout.template_columns_count));
      break;
    case P_GRID_TEMPLATE_ROWS: two(TUI_FIELD(layout.template_rows), TUI_FIELD(layout.template_rows_count)); break;
    case P_GRID_AUTO_COLUMNS: one(TUI_FIELD(layout.auto_columns)); break;
    case P_GRID_AUTO_ROWS: one(TUI_FIELD(layout.auto_rows)); break;
    case P_GRID_COLUMN_START: one(TUI_FIELD(layout.column_start)); break;
    case P_GRID_COLUMN_END: one(TUI_FIELD(layout.column_end)); break;
    case P_GRID_ROW_START: one(TUI_FIELD(layout.row_start)); break;
    case P_GRID_ROW_END: one(TUI_FIELD(layout.row_end)); break;
    case P_JUSTIFY_ITEMS: one(TUI_FIELD(layout.justify_items)); break;
    case P_JUSTIFY_SELF: one(TUI_FIELD(layout.justify_self)); break;
    case P_COLOR: one(TUI_FIELD(paint.color)); break;
    case P_ACCENT_COLOR: one(TUI_FIELD(paint.accent_color)); break;
    case P_CARET_COLOR: two(TUI_FIELD(paint.caret_color), TUI_FIELD(paint.caret_color_set)); break;
    case P_BACKGROUND_COLOR: one(TUI_FIELD(paint.background_color)); break;
    // The four background properties share one set of layers, so copying any one of them brings
    // over the complete layers and their count, including the parts that belong to the other
    // three.
    case P_BACKGROUND_IMAGE:
    case P_BACKGROUND_SIZE:
    case P_BACKGROUND_POSITION:
    case P_BACKGROUND_REPEAT:
      two(TUI_FIELD(paint.background_layers), TUI_FIELD(paint.background_layer_count));
      break;
    case P_BOX_SHADOW: two(TUI_FIELD(paint.box_shadows), TUI_FIELD(paint.box_shadow_count)); break;
    case P_OBJECT_FIT: one(TUI_FIELD(paint.object_fit)); break;
    case P_BORDER_STYLE: one(TUI_FIELD(paint.border_style)); break;
    case P_OPACITY: one(TUI_FIELD(paint.opacity)); break;
    case P_TRANSFORM: two(TUI_FIELD(other.transforms), TUI_FIELD(other.transform_count)); break;
    case P_TRANSFORM_ORIGIN: one(TUI_FIELDS(other.transform_origin_x, 2)); break;
    case P_ORDER: one(TUI_FIELD(layout.order)); break;
    case P_ASPECT_RATIO: one(TUI_FIELD(layout.aspect_ratio)); break;
    case P_LIST_STYLE_TYPE: one(TUI_FIELD(layout.list_style_type)); break;
    case P_LIST_STYLE_POSITION: one(TUI_FIELD(layout.list_inside)); break;
    case P_OVERFLOW_WRAP: one(TUI_FIELD(layout.overflow_wrap)); break;
    case P_SCROLLBAR_GUTTER: one(TUI_FIELD(layout.scrollbar_gutter)); break;
    case P_SCROLLBAR_WIDTH: one(TUI_FIELD(paint.scrollbars_hidden)); break;
    case P_OVERFLOW_CLIP_MARGIN: one(TUI_FIELD(paint.overflow_clip)); break;
    case P_SCROLL_SNAP_TYPE: one(TUI_FIELD(paint.scroll_snap)); break;
    // The second range is a literal 2 bytes from template_area_rows instead of a sizeof, so it
    // does not follow changes to the layout at that spot and must be checked by hand when fields
    // there are altered.
    case P_GRID_TEMPLATE_AREAS:
      two(TUI_FIELD(layout.template_areas),
          FieldRange{static_cast<std::uint16_t>(offsetof(ComputedStyle, layout.template_area_rows)), 2});
      break;
    case P_GRID_AREA_NAME: one(TUI_FIELD(layout.area_name)); break;
    // For translate, rotate and scale these ranges cover the value only. Whether each is set is a
    // bit in other.individual_transforms, a byte shared by all three, which copy_property merges
    // separately because a byte range would overwrite the neighbours' bits.
    case P_TRANSLATE: one(TUI_FIELD(other.translate)); break;
    case P_ROTATE: one(TUI_FIELD(other.rotate)); break;
    case P_SCALE: one(TUI_FIELD(other.scale)); break;
    case P_CURSOR: one(TUI_FIELD(paint.cursor)); break;
    case P_BORDER_COLLAPSE: one(TUI_FIELD(layout.border_collapse)); break;
    case P_BORDER_SPACING_HORIZONTAL: one(TUI_FIELD(layout.border_spacing_h)); break;
    case P_BORDER_SPACING_VERTICAL: one(TUI_FIELD(layout.border_spacing_v)); break;
    case P_TABLE_LAYOUT: one(TUI_FIELD(layout.table_layout_fixed)); break;
    case P_USER_SELECT: one(TUI_FIELD(layout.user_select)); break;
    case P_OBJECT_POSITION: one(TUI_FIELDS(paint.object_position_x, 2)); break;
    case P_TEXT_INDENT: one(TUI_FIELD(layout.text_indent)); break;
    case P_LINE_CLAMP: one(TUI_FIELD(layout.line_clamp)); break;
    case P_FILTER: two(TUI_FIELD(paint.filters), TUI_FIELD(paint.filter_count)); break;
    case P_BACKDROP_FILTER: two(TUI_FIELD(paint.backdrop_filters), TUI_FIELD(paint.backdrop_filter_count)); break;
    case P_FONT_FAMILY: one(TUI_FIELD(layout.font_family)); break;
    case P_FONT_SIZE: one(TUI_FIELD(layout.font_size)); break;
    case P_FONT_WEIGHT: one(TUI_FIELD(layout.font_weight)); break;
    case P_LINE_HEIGHT: one(TUI_FIELD(layout.line_height)); break;
    case P_FONT_STYLE: one(TUI_FIELD(layout.font_style)); break;
    case P_TEXT_ALIGN: one(TUI_FIELD(layout.text_align)); break;
    case P_WHITE_SPACE: one(TUI_FIELD(layout.white_space)); break;
    case P_WORD_BREAK: one(TUI_FIELD(layout.word_break)); break;
    case P_TEXT_OVERFLOW: one(TUI_FIELD(layout.text_overflow)); break;
    case P_TEXT_DECORATION: one(TUI_FIELD(paint.text_decoration)); break;
    case P_FLOAT: one(TUI_FIELD(layout.float_)); break;
    case P_CLEAR: one(TUI_FIELD(layout.clear)); break;
    case P_TEXT_TRANSFORM: one(TUI_FIELD(layout.text_transform)); break;
    case P_VISIBILITY: one(TUI_FIELD(paint.visibility)); break;
    case P_POINTER_EVENTS: one(TUI_FIELD(paint.pointer_events)); break;
    case P_OUTLINE_WIDTH: one(TUI_FIELD(paint.outline_width)); break;
    case P_OUTLINE_COLOR: one(TUI_FIELD(paint.outline_color)); break;
    case P_OUTLINE_OFFSET: one(TUI_FIELD(paint.outline_offset)); break;
    case P_OUTLINE_STYLE: one(TUI_FIELD(paint.outline_style)); break;
    case P_TEXT_SHADOW: two(TUI_FIELD(paint.text_shadows), TUI_FIELD(paint.text_shadow_count)); break;
    case P_LETTER_SPACING: one(TUI_FIELD(layout.letter_spacing)); break;
    case P_VERTICAL_ALIGN: one(TUI_FIELD(layout.vertical_align)); break;
    case P_DIRECTION: one(TUI_FIELD(layout.direction)); break;
    case P_UNICODE_BIDI: one(TUI_FIELD(layout.unicode_bidi)); break;
    case P_TRANSITION: two(TUI_FIELD(other.transitions), TUI_FIELD(other.transition_count)); break;
    case P_ANIMATION: two(TUI_FIELD(other.animations), TUI_FIELD(other.animation_count)); break;
    case P_CONTENT: two(TUI_FIELD(other.content), TUI_FIELD(other.content_is_string)); break;
    case P_CUSTOM: two(TUI_FIELD(other.custom), TUI_FIELD(other.custom_count)); break;
    default:
      // The per-side and per-corner properties are found by arithmetic: the distance from the
      // first id is the array index. The id two after P_MARGIN_TOP gives the offset of
      // layout.margin plus 2 * sizeof(CssLength), which is margin[2]. Each group of ids must
      // therefore stay contiguous and in the same order as its array, and no unrelated id may be
      // placed between its ends.
      if (property >= P_MARGIN_TOP && property <= P_MARGIN_LEFT) {
        one(FieldRange{static_cast<std::uint16_t>(offsetof(ComputedStyle, layout.margin) +
                                                   sizeof(CssLength) * (property - P_MARGIN_TOP)),
                        sizeof(CssLength)});
      } else if (property >= P_PADDING_TOP && property <= P_PADDING_LEFT) {
        one(FieldRange{static_cast<std::uint16_t>(offsetof(ComputedStyle, layout.padding) +
                                                   sizeof(CssLength) * (property - P_PADDING_TOP)),
                        sizeof(CssLength)});
      } else if (property >= P_TOP && property <= P_LEFT) {
        one(FieldRange{static_cast<std::uint16_t>(offsetof(ComputedStyle, layout.inset) +
                                                   sizeof(CssLength) * (property - P_TOP)),
                        sizeof(CssLength)});
      } else if (property >= P_BORDER_TOP_WIDTH && property <= P_BORDER_LEFT_WIDTH) {
        // Border widths are plain floats, not CssLength, so both the step and the size differ from
        // the groups above. Border colors below step by 32-bit integers for the same reason.
        one(FieldRange{static_cast<std::uint16_t>(offsetof(ComputedStyle, layout.border_width) +
                                                   sizeof(float) * (property - P_BORDER_TOP_WIDTH)),
                        sizeof(float)});
      } else if (property >= P_BORDER_TOP_COLOR && property <= P_BORDER_LEFT_COLOR) {
        one(FieldRange{static_cast<std::uint16_t>(offsetof(ComputedStyle, paint.border_color) +
                                                   sizeof(std::uint32_t) * (property - P_BORDER_TOP_COLOR)),
                        sizeof(std::uint32_t)});
      } else if (property >= P_BORDER_TOP_LEFT_RADIUS && property <= P_BORDER_BOTTOM_LEFT_RADIUS) {
        one(FieldRange{static_cast<std::uint16_t>(offsetof(ComputedStyle, paint.radius) +
                                                   sizeof(CssLength) * (property - P_BORDER_TOP_LEFT_RADIUS)),
                        sizeof(CssLength)});
      }
      break;
  }
  return r;
}

#undef TUI_FIELD
#undef TUI_FIELDS

// Copies raw bytes at the same offset in both records. The records must be distinct, since memcpy
// does not allow overlap. If a field holds a pointer, only the pointer is copied and both records
// then refer to the same data.
void copy_range(ComputedStyle* to, const ComputedStyle* from, FieldRange range) {
  if (range.size == 0) return;
  std::memcpy(reinterpret_cast<unsigned char*>(to) + range.offset,
              reinterpret_cast<const unsigned char*>(from) + range.offset, range.size);
}

}  // namespace

// Reduces a display keyword to the smaller set of kinds stored in layout.display. Several keywords
// share a kind: list items and KW_WEBKIT_BOX become blocks, header and footer groups become row
// groups, and column groups become columns. The difference is lost here, so code that needs it
// must keep it elsewhere. KW_INLINE and every keyword not listed end up as DISPLAY_INLINE.
std::uint8_t display_kind_of(std::uint16_t keyword) {
  switch (keyword) {
    case KW_NONE: return DISPLAY_NONE;
    case KW_BLOCK: case KW_FLOW_ROOT: case KW_LIST_ITEM: case KW_WEBKIT_BOX: return DISPLAY_BLOCK;
    case KW_FLEX: return DISPLAY_FLEX;
    case KW_GRID: return DISPLAY_GRID;
    case KW_INLINE_BLOCK: return DISPLAY_INLINE_BLOCK;
    case KW_INLINE_FLEX: return DISPLAY_INLINE_FLEX;
    case KW_INLINE_GRID: return DISPLAY_INLINE_GRID;
    case KW_TABLE: return DISPLAY_TABLE;
    case KW_INLINE_TABLE: return DISPLAY_INLINE_TABLE;
    case KW_TABLE_ROW_GROUP: case KW_TABLE_HEADER_GROUP: case KW_TABLE_FOOTER_GROUP: return DISPLAY_TABLE_ROW_GROUP;
    case KW_TABLE_ROW: return DISPLAY_TABLE_ROW;
    case KW_TABLE_CELL: return DISPLAY_TABLE_CELL;
    case KW_TABLE_CAPTION: return DISPLAY_TABLE_CAPTION;
    case KW_TABLE_COLUMN: case KW_TABLE_COLUMN_GROUP: return DISPLAY_TABLE_COLUMN;
    default: return DISPLAY_INLINE;
  }
}

// Overwrites the complete record with default values, whatever it held before, so it has to run
// before inheritance or any property is applied. The atom table may be null; the font family is
// then 0.
void initial_style(AtomTable* atoms, ComputedStyle* style) {
  // Every field not assigned below keeps this zero, among them the list counts, z_index,
  // outline_width and the individual_transforms bits. A new field whose default is not zero needs
  // its own line.
  std::memset(static_cast<void*>(style), 0, sizeof *style);
  StyleLayout& l = style->layout;
  l.display = DISPLAY_INLINE;
  l.position = KW_STATIC;
  l.box_sizing = KW_CONTENT_BOX;
  l.overflow = KW_VISIBLE;
  l.scrollbar_gutter = KW_AUTO;
  l.width = l.height = auto_length();
  l.min_width = l.min_height = px(0);
  for (int i = 0; i < 4; ++i) {
    // px(0) writes the unit as well as the number, so these do not depend on which unit a zeroed
    // field would stand for. Insets differ: auto means no offset was given, which is not the same
    // as an offset of 0.
    l.margin[i] = px(0);
    l.padding[i] = px(0);
    l.inset[i] = auto_length();
  }
  l.flex_direction = KW_ROW;
  l.flex_wrap = KW_NOWRAP;
  l.align_items = KW_STRETCH;
  l.align_self = KW_AUTO;
  l.justify_content = KW_NORMAL;
  l.align_content = KW_STRETCH;
  l.flex_grow = 0;
  l.flex_shrink = 1;
  l.flex_basis = auto_length();
  l.row_gap = l.column_gap = px(0);
  l.auto_columns.min = l.auto_columns.max = auto_length();
  l.auto_rows.min = l.auto_rows.max = auto_length();
  l.justify_items = KW_STRETCH;
  l.justify_self = KW_AUTO;
  l.list_style_type = KW_NONE;
  l.text_indent = px(0);
  l.user_select = KW_AUTO;
  // The 10 is the length of the name in characters and must change along with the string.
  l.font_family = atoms ? atom(atoms, "sans-serif", 10) : 0;
  l.font_size = 16;
  l.font_weight = 400;
  // A number without a unit is a multiple of the font size: with the default of 16 it comes to
  // 19.2 px.
  l.line_height = CssLength{1.2f, UNIT_NONE};
  l.text_align = KW_START;
  l.direction = KW_LTR;
  l.unicode_bidi = KW_NORMAL;
  l.white_space = KW_NORMAL;
  l.word_break = KW_NORMAL;
  l.font_style = KW_NORMAL;
  l.text_overflow = KW_CLIP;
  l.text_transform = KW_NONE;
  l.float_ = KW_NONE;
  l.clear = KW_NONE;

  StylePaint& p = style->paint;
  p.color = 0xFF000000u;
  for (std::uint32_t& c : p.border_color) c = 0xFF000000u;
  p.border_style = KW_NONE;
  for (CssLength& r : p.radius) r = px(0);
  p.outline_style = KW_SOLID;
  // Needs an explicit 1, because the zero left by memset would mean fully transparent.
  p.opacity = 1;
  // Marks the zeroed z_index as not given, so that auto can be told apart from an explicit 0.
  p.z_index_auto = 1;
  p.cursor = KW_AUTO;
  p.visibility = KW_VISIBLE;
  p.pointer_events = KW_AUTO;
  p.outline_color = COLOR_CURRENT;
  p.object_fit = KW_FILL;
  // Half of each axis, which centers the object; the transform origin below gets the same default.
  p.object_position_x = p.object_position_y = percent(50);

  style->other.transform_origin_x = style->other.transform_origin_y = percent(50);
}

// Overwrites just the inherited fields and leaves the rest alone, so the record must already hold
// its defaults. It also has to run before the element's own declarations are applied, or it would
// replace them with the parent's values. Without a parent nothing changes and a root element keeps
// its defaults.
void inherit_properties(ComputedStyle* style, const ComputedStyle* parent) {
  if (!parent) return;
  StyleLayout& l = style->layout;
  const StyleLayout& pl = parent->layout;
  l.overflow_wrap = pl.overflow_wrap;
  l.list_style_type = pl.list_style_type;
  l.list_inside = pl.list_inside;
  l.border_collapse = pl.border_collapse;
  l.border_spacing_h = pl.border_spacing_h;
  l.border_spacing_v = pl.border_spacing_v;
  l.text_indent = pl.text_indent;
  l.user_select = pl.user_select;
  l.font_family = pl.font_family;
  // The language has no entry in fields_of, so copy_property cannot carry it. The same goes for
  // the three selection colors below.
  l.language = pl.language;
  l.font_size = pl.font_size;
  l.font_weight = pl.font_weight;
  // The unit is copied with the number, so a factor stays a factor: 1.2 inherited by an element
  // that then sets a font size of 20 gives 24, not the parent's 19.2.
  l.line_height = pl.line_height;
  l.text_align = pl.text_align;
  l.direction = pl.direction;
  l.white_space = pl.white_space;
  l.word_break = pl.word_break;
  l.font_style = pl.font_style;
  l.text_transform = pl.text_transform;
  l.letter_spacing = pl.letter_spacing;

  StylePaint& p = style->paint;
  const StylePaint& pp = parent->paint;
  p.color = pp.color;
  p.accent_color = pp.accent_color;
  p.caret_color = pp.caret_color;
  p.caret_color_set = pp.caret_color_set;
  p.cursor = pp.cursor;
  p.text_decoration = pp.text_decoration;
  p.visibility = pp.visibility;
  p.pointer_events = pp.pointer_events;
  p.text_shadows = pp.text_shadows;
  p.text_shadow_count = pp.text_shadow_count;
  p.selection_background = pp.selection_background;
  p.selection_color = pp.selection_color;
  p.inactive_selection_background = pp.inactive_selection_background;

  // Custom properties are inherited as a complete set, list and count together.
  style->other.custom = parent->other.custom;
  style->other.custom_count = parent->other.custom_count;
}

// Makes one property of the target equal to the source's. Any filled record can be the source:
// taking P_OPACITY from one fresh from initial_style puts the opacity back to 1. An id unknown to
// fields_of changes nothing.
void copy_property(ComputedStyle* to, const ComputedStyle* from, int property) {
  if (property == P_TRANSLATE || property == P_ROTATE || property == P_SCALE) {
    const std::uint8_t bit = property == P_TRANSLATE ? TRANSLATE_SET : property == P_ROTATE ? ROTATE_SET : SCALE_SET;
    // Replaces one bit and keeps the other two. If the target has ROTATE_SET and SCALE_SET, the
    // source has just TRANSLATE_SET and the property is P_SCALE, the mask leaves ROTATE_SET, the
    // source adds nothing, and the target ends with ROTATE_SET alone. An unset source thus clears
    // the bit too.
    to->other.individual_transforms =
        static_cast<std::uint8_t>((to->other.individual_transforms & ~bit) | (from->other.individual_transforms & bit));
  }
  const PropertyFields f = fields_of(property);
  copy_range(to, from, f.f[0]);
  copy_range(to, from, f.f[1]);
}

}  // namespace tui
