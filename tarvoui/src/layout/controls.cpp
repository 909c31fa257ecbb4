// Intrinsic widths of form controls: the shown text in the control's font, with the minimum
// widths of text inputs, text areas and selects.
#include <cstring>

#include "dom/tags.hpp"
#include "dom/dom.hpp"
#include "edit_state/edit_state.hpp"
#include "layout/layout.hpp"

namespace tui {
namespace {

// Finds the text a form control shows and how wide the control wants to be because of it.
// control_display_text picks the text from the selected option, the edited value, the child text
// or an attribute, in an order that depends on the control. It then lets the edit state replace
// that text and falls back to the placeholder. control_intrinsic_widths measures the result and
// applies the minimum widths.
struct ShownText {
  const char* text = "";
  std::uint32_t length = 0;
};

ShownText attribute_text(const Node* node, const char* name) {
  ShownText t;
  const Atom a = atom_find(&node->document->atoms, name, std::strlen(name));
  if (const Attribute* at = a ? find_attribute(node, a) : nullptr) {
    t.text = at->value ? at->value : "";
    t.length = at->value_length;
  }
  return t;
}

// The first text child's data: option and text area contents are plain text.
ShownText child_text(const Node* node) {
  // Text after the first text child is ignored, and a node without a text child gives an empty
  // text.
  for (const Node* c = node->first_child; c; c = c->next_sibling) {
    if (c->kind == NODE_TEXT) return ShownText{c->text ? c->text : "", c->text_length};
  }
  return {};
}

float measure(LayoutContext* layout, const ComputedStyle* style, const char* text, std::uint32_t length) {
  if (length == 0) return 0;
  FontDesc f{};
  style_font(style, &f);
  const float w = layout->measurer.measure(layout->measurer.user_data, &layout->document->atoms, &f, text, length);
  // w == w is false for NaN, and the two bounds drop infinities, so a bad measurement counts as 0
  // and cannot spread into the layout.
  return w == w && w < 1e30f && w > -1e30f ? max_of(0.0f, w) : 0.0f;
}

// The widest line; lines end at line feeds.
float measure_multiline_width(LayoutContext* layout, const ComputedStyle* style, const ShownText& shown) {
  float widest = 0;
  std::uint32_t start = 0;
  // The loop runs one step past the text so that the last line is measured without a closing line
  // feed. For "ab\ncd", i = 2 measures two bytes from 0 and i = 5 measures two bytes from 3.
  for (std::uint32_t i = 0; i <= shown.length; ++i) {
    if (i == shown.length || shown.text[i] == '\n') {
      widest = max_of(widest, measure(layout, style, shown.text + start, i - start));
      start = i + 1;
    }
  }
  return widest;
}

}  // namespace

bool is_form_control(const Node* node) {
  return node->tag_id == TAG_INPUT || node->tag_id == TAG_SELECT || node->tag_id == TAG_TEXTAREA;
}

ShownTextResult control_display_text(const Node* node) {
  ShownText t;
  bool placeholder = false;
  if (node->tag_id == TAG_SELECT) {
    if (const Node* o = selected_option(node)) t = child_text(o);
  } else if (node->value_edited) {
    // An edited value wins even when it is empty, so a cleared field does not go back to its value
    // attribute.
    t = ShownText{node->text ? node->text : "", node->text_length};
  } else if (node->tag_id == TAG_TEXTAREA) {
    t = child_text(node);
  } else {
    t = attribute_text(node, "value");
  }
  // While editing, a password shows bullets and the composition shows at the caret.
  TextView shown{};
  if (is_text_control(node) && edit_display_override(const_cast<Node*>(node), TextView{t.text, t.length}, &shown)) {
    t = ShownText{shown.text, shown.length};
  }
  // This test comes after the edit override, so text that is being composed keeps the placeholder
  // away.
  if (t.length == 0 && node->tag_id != TAG_SELECT) {
    t = attribute_text(node, "placeholder");
    placeholder = t.length > 0;
  }
  return ShownTextResult{t.text, t.length, placeholder};
}

void control_intrinsic_widths(LayoutContext* layout, Node* node, float* out_min, float* out_max) {
  const ComputedStyle* s = node->computed_style;
  const float size = s->layout.font_size;
  const ShownTextResult shown = control_display_text(node);
  const ShownText t{shown.text, shown.length};
  if (node->tag_id == TAG_SELECT) {
    float widest = 0;
    // All options are measured, not just the selected one, so choosing another option does not
    // change the width. A widest option of 80 gives 100 for both widths.
    for (const Node* c = node->first_child; c; c = c->next_sibling) {
      if (c->tag_id != TAG_OPTION) continue;
      const ShownText o = child_text(c);
      widest = max_of(widest, measure(layout, s, o.text, o.length));
    }
    *out_min = *out_max = widest + 20;
    return;
  }
  if (node->tag_id == TAG_TEXTAREA) {
    *out_min = 20 * size;
    *out_max = max_of(*out_min, measure_multiline_width(layout, s, t));
    return;
  }
  float w = measure(layout, s, t.text, t.length);
  // At font size 16 a text input is at least 160 wide, while other inputs keep the width of their
  // text.
  if (node->control_kind == CONTROL_TEXT) w = max_of(w, 10 * size);
  *out_min = *out_max = w;
}

}  // namespace tui
