// What one style computation knows while it applies declarations.
#pragma once

#include <cstdint>

#include "css/values.hpp"
#include "dom/document.hpp"
#include "style/computed_style.hpp"

namespace tui {

struct CascadeContext {
  Document* document = nullptr;
  Node* node = nullptr;
  ComputedStyle* style = nullptr;
  const ComputedStyle* parent = nullptr;  // null for the root element
  const ComputedStyle* initial = nullptr;
  float parent_font_size = 16;
  bool border_color_set[4] = {};
  int pass = 0;
  bool style_attribute = false;
  bool is_root_element = false;
  bool whole_layers = false;  // background layers that came from the shorthand
};

// Stores one declared value into the style being built.
void apply_property_value(CascadeContext& cascade, int property, const CssValue& value);
// em, rem, vw and vh become px; other units come back unchanged.
CssLength resolve_relative_length(CascadeContext& cascade, CssLength length);
// False when the expression cannot be stored as one length.
bool resolve_length_expr(CascadeContext& cascade, const LengthExpr& expr, CssLength& out);
// The style arena of the document, where every computed array lives.
Arena* style_arena(CascadeContext& cascade);

}  // namespace tui
