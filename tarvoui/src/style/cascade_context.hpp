// What one style computation knows while it applies declarations.
#pragma once

#include <cstdint>

#include "css/values.hpp"
#include "dom/document.hpp"
#include "style/computed_style.hpp"

namespace tui {

struct cascade_context {
  Document* document = nullptr;
  Node* node = nullptr;
  computed_style* style = nullptr;
  const computed_style* parent = nullptr;  // null for the root element
  const computed_style* initial = nullptr;
  float parent_font_size = 16;
  std::uint8_t border_color_set[4] = {};
  int pass = 0;
  bool style_attribute = false;
  bool is_root_element = false;
  bool whole_layers = false;  // background layers that came from the shorthand
};

// Stores one declared value into the style being built.
void apply_property_value(cascade_context& cx, int property, const css_value& value);
// em, rem, vw and vh become px; other units come back unchanged.
css_length resolve_relative_length(cascade_context& cx, css_length length);
// False when the expression cannot be stored as one length.
bool resolve_length_expr(cascade_context& cx, const length_expr& expr, css_length& out);
// The style arena of the document, where every computed array lives.
Arena* style_arena(cascade_context& cx);

}  // namespace tui
