// Box sizing shared by every formatting context: edges, min/max clamps, line height, replaced sizes.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "memory/memory.hpp"
#include "dom/tags.hpp"
#include "dom/dom.hpp"
#include "dom/owned_parts.hpp"
#include "style/author_sheet.hpp"
#include "images/image_registry.hpp"
#include "layout/flex.hpp"
#include "layout/grid/grid.hpp"
#include "layout/layout.hpp"
#include "layout/scroll_extent.hpp"
#include "layout/table.hpp"
#include "style/cascade.hpp"

namespace tui {

// Sizing helpers shared by the formatting contexts, along with conversions and the font and text
// lookups. resolve_box_edges fills margins, padding, borders and gutter from the computed style,
// and the clamps add the box's edges for content-box sizes, so edges have to be resolved before
// clamping. The conversion here returns 0 for NaN and infinities and saturates at the integer
// limits; 2147483520 is the largest float below 2^31, so the final cast stays in range.
std::int32_t to_int_checked(float value) {
  if (!std::isfinite(value)) return 0;
  if (value >= 2147483520.0f) return INT32_MAX;
  if (value <= -2147483648.0f) return INT32_MIN;
  return static_cast<std::int32_t>(value);
}

// A mixed pixel and percent length counts only when the upper 16 bits of its unit are not zero.
bool is_percent_length(const CssLength& length) {
  const std::uint32_t unit = length_unit(length);
  return unit == UNIT_PERCENT || (unit == UNIT_PX_PERCENT && (length.unit >> 16) != 0);
}

bool is_root_element(const Node* node) {
  return node && node->parent && node->parent->kind == NODE_ROOT && node->kind == NODE_ELEMENT;
}

float used_line_height(const ComputedStyle* style) {
  const StyleLayout& l = style->layout;
  // Other units are treated as a multiple of the font size: 1.5 at 16 px gives 24.
  if (length_unit(l.line_height) == UNIT_PX) return l.line_height.value;
  return l.line_height.value * l.font_size;
}

void style_font(const ComputedStyle* style, FontDesc* font) {
  font->family = style->layout.font_family;
  font->size = style->layout.font_size;
  font->weight = style->layout.font_weight;
  font->italic = style->layout.font_style == KW_ITALIC ? 1 : 0;
  font->decoration = static_cast<std::uint8_t>(style->paint.text_decoration & 3);
  font->letter_spacing = style->layout.letter_spacing;
  font->language = style->layout.language;
}

// Transformed text takes precedence over the node's own. The pointer is borrowed from the box or
// the node, and null text comes back as an empty string.
const char* layout_text(const Node* node, std::uint32_t* length) {
  if (node->layout_box && node->layout_box->transformed_text) {
    *length = static_cast<std::uint32_t>(std::strlen(node->layout_box->transformed_text));
    return node->layout_box->transformed_text;
  }
  *length = node->text_length;
  return node->text ? node->text : "";
}

// Sides run top, right, bottom, left. One base serves all four, as CSS resolves vertical
// percentages against the width too.
void resolve_box_edges(LayoutContext* layout, Node* node, float base) {
  LayoutBox* b = node->layout_box;
  const StyleLayout& l = node->computed_style->layout;
  const float edge_base = max_of(0.0f, base);
  for (int i = 0; i < 4; ++i) {
    // Margins may stay negative; padding and borders are raised to 0.
    b->margin[i] = resolve_length(l.margin[i], edge_base, 0);
    b->padding[i] = max_of(0.0f, resolve_length(l.padding[i], edge_base, 0));
    b->border[i] = std::isfinite(l.border_width[i]) ? max_of(0.0f, l.border_width[i]) : 0.0f;
  }
  // Replaces the borders just computed, so it has to follow the loop. layout may be null, which
  // means no override.
  if (layout && layout->border_override_node == node) std::memcpy(b->border, layout->border_override, sizeof b->border);
  // Runs after the override, so a table with collapsed borders ends with none of its own either
  // way.
  if ((l.display == DISPLAY_TABLE || l.display == DISPLAY_INLINE_TABLE) && l.border_collapse) {
    for (float& w : b->border) w = 0;
  }
  b->gutter = (l.scrollbar_gutter == KW_STABLE && is_scroll_container(node)) ? 10.0f : 0.0f;
}

// Clamps an outer width. For content-box, limits grow by the edges: edges 20 and max 100 cut 150
// to 120.
float clamp_width(const ComputedStyle* style, const LayoutBox* box, float width, float base) {
  const StyleLayout& l = style->layout;
  const float e = l.box_sizing == KW_BORDER_BOX ? 0.0f : box_h(box);
  const float mx = resolve_length(l.max_width, base, -1);
  float f = mx < 0 ? width : min_of(mx + e, width);
  const float mn = resolve_length(l.min_width, base, -1);
  // Applied after the maximum, so the minimum wins when they conflict: border-box with max 100 and
  // min 200 gives 200.
  if (mn >= 0) f = max_of(mn + e, f);
  return max_of(0.0f, f);
}

// The same steps as clamp_width, with the vertical edges and the height limits.
float clamp_height(const ComputedStyle* style, const LayoutBox* box, float height, float base) {
  const StyleLayout& l = style->layout;
  const float e = l.box_sizing == KW_BORDER_BOX ? 0.0f : box_v(box);
  const float mx = resolve_length(l.max_height, base, -1);
  float f = mx < 0 ? height : min_of(mx + e, height);
  const float mn = resolve_length(l.min_height, base, -1);
  if (mn >= 0) f = max_of(mn + e, f);
  return max_of(0.0f, f);
}

// A negative width or height means not given. Missing sides come from the attributes first, then
// from the natural size.
void image_box_size(const Node* node, float width, float height, float* out_w, float* out_h) {
  float natural_w = 0;
  float natural_h = 0;  // unregistered names are 0 x 0
  Document* d = node->document;
  if (const Atom src_name = atom_find(&d->atoms, "src", 3)) {
    const Attribute* src = find_attribute(node, src_name);
    // Interned, so that a name nobody registered yet can be queued for the request callback.
    const Atom image = src && src->value_length ? atom(&d->atoms, src->value, src->value_length) : 0;
    if (const ImageEntry* e = image_lookup(d, image)) {
      natural_w = static_cast<float>(e->width);
      natural_h = static_cast<float>(e->height);
    }
  }
  auto attribute_number = [&](const char* name) -> float {
    const Atom a = atom_find(&d->atoms, name, std::strlen(name));
    if (!a) return -1;
    const Attribute* at = find_attribute(node, a);
    if (!at || !at->value) return -1;
    float v = 0;
    const char* end = at->value + at->value_length;
    const auto r = std::from_chars(at->value, end, v);
    // Missing, unreadable, zero and negative numbers all give -1. Parsing stops at the first
    // character that does not fit, so 120px reads as 120.
    return (r.ec == std::errc{} && std::isfinite(v) && v > 0) ? v : -1;
  };
  if (width < 0) width = attribute_number("width");
  if (height < 0) height = attribute_number("height");
  // With both sides known the natural ratio is ignored and the image may be stretched.
  if (width >= 0 && height >= 0) {
  } else if (width >= 0) {
    // A natural size of 200 x 100 and width 50 give height 25. The test prevents a division by
    // zero when the natural size is unknown.
    height = natural_w > 0 ? natural_h * width / natural_w : 0;
  } else if (height >= 0) {
    width = natural_h > 0 ? natural_w * height / natural_h : 0;
  } else {
    width = natural_w;
    height = natural_h;
  }
  *out_w = width;
  *out_h = height;
}

void apply_relative_offset(const StyleLayout& style_layout, LayoutBox* box, float content_width, float content_height) {
  if (style_layout.position != KW_RELATIVE) return;
  // AUTO_INSET stands for an inset that is not set, and the threshold tells it from real offsets,
  // including negative ones.
  const float il = resolve_length(style_layout.inset[3], content_width, AUTO_INSET);
  const float ir = resolve_length(style_layout.inset[1], content_width, AUTO_INSET);
  const float it = resolve_length(style_layout.inset[0], content_height, AUTO_INSET);
  const float ib = resolve_length(style_layout.inset[2], content_height, AUTO_INSET);
  // Left wins over right and top over bottom. Right and bottom are subtracted: right 10 moves the
  // box 10 to the left.
  if (il > AUTO_INSET_THRESHOLD) box->x += il;
  else if (ir > AUTO_INSET_THRESHOLD) box->x -= ir;
  if (it > AUTO_INSET_THRESHOLD) box->y += it;
  else if (ib > AUTO_INSET_THRESHOLD) box->y -= ib;
}

}  // namespace tui
