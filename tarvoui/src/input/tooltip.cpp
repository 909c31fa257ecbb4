// The tooltip: the nearest "title" under the pointer, shown after the view's delay.
#include <cstring>

#include "dom/dom.hpp"
#include "forms/css_text.hpp"
#include "input/input.hpp"
#include "input/input_internal.hpp"
#include "layout/layout.hpp"

namespace tui {
namespace {

// Shows the nearest title as a div appended to the body. Pointer moves call update_tooltip_target,
// which records the owner, marks the tooltip pending and notifies the view; tooltip_show later
// builds, measures and places it. hide_tooltip drops the pending mark and the node but keeps
// tooltip_owner, so callers that want a fresh start clear the owner themselves.
constexpr std::size_t STYLE_CAPACITY = 64;
constexpr float OFFSET_X = 12;
constexpr float OFFSET_Y = 20;
constexpr float GAP_ABOVE = 8;
const char TOOLTIP_CLASS[] = "ui-tooltip";

const Attribute* title_of(const Node* n) {
  const Atom title = atom_find(&n->document->atoms, "title", 5);
  return title ? find_attribute(n, title) : nullptr;
}

// An empty title does not end the climb, so an ancestor's title can still be used.
Node* title_target(Node* n) {
  for (; n && n->kind == NODE_ELEMENT; n = n->parent) {
    const Attribute* t = title_of(n);
    if (t && t->value_length > 0) return n;
  }
  return nullptr;
}

void notify(Document* document) {
  if (document->change) document->change(document, document->change_data);
}

}  // namespace

void hide_tooltip(Document* document) {
  document->tooltip_pending = 0;
  // Cleared first: a listener run by the removal must not find it and remove it again.
  Node* tooltip = document->tooltip;
  document->tooltip = nullptr;
  if (tooltip) remove_node(tooltip);
}

void update_tooltip_target(Document* document, Node* element) {
  Node* target = title_target(element);
  // Moving within the same owner does not restart the delay. If the tooltip was hidden meanwhile,
  // neither field is set and the move arms it again.
  if (target == document->tooltip_owner && (document->tooltip || document->tooltip_pending)) return;
  if (target == document->tooltip_owner && !target) return;
  hide_tooltip(document);
  document->tooltip_owner = target;
  document->tooltip_pending = target ? 1 : 0;
  notify(document);
}

void tooltip_show(Document* document) {
  if (!document) return;
  document->tooltip_pending = 0;
  Node* owner = document->tooltip_owner;
  if (!owner || !document->body || document->tooltip) return;
  const Attribute* title = title_of(owner);
  if (!title || title->value_length == 0) return;
  Node* tip = create_element_node(document, "div", 3);
  if (!tip) return;
  Node* text = create_text_node(document, title->value, title->value_length);
  // Neither node is in the tree yet, so a failure has to free both here.
  if (!text || set_attribute_internal(tip, "class", 5, TOOLTIP_CLASS, std::strlen(TOOLTIP_CLASS)) != TUI_OK) {
    node_free(text);
    node_free(tip);
    return;
  }
  insert_node(tip, text, nullptr);
  insert_node(document->body, tip, nullptr);
  document->tooltip = tip;
  // The tooltip's size is known only once it is in the tree and laid out.
  document_layout(document, document->viewport_width, document->viewport_height, &document->measurer);
  const tui_rect b = node_viewport_rect(document->body);
  const tui_rect t = node_viewport_rect(tip);
  float x = document->last_pointer_x + OFFSET_X;
  // In an 800 wide view with the pointer at 750 and a tip 100 wide, 762 + 100 overflows, so x
  // becomes 700.
  if (x + t.width > document->viewport_width) x = document->viewport_width - t.width;
  float y = document->last_pointer_y + OFFSET_Y;
  // Near the bottom the tip flips above the pointer: pointer 580, height 30 gives 580 - 30 - 8 =
  // 542.
  if (y + t.height > document->viewport_height) y = document->last_pointer_y - t.height - GAP_ABOVE;
  // A tip too large for the view starts at its edge, keeping the beginning of the text visible.
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  char buffer[STYLE_CAPACITY];
  CssText css(buffer, sizeof buffer);
  // Viewport positions become offsets from the body's box: x 700 with the body at -50 writes
  // 750px.
  css.text("left:").number(x - b.x).text("px;top:").number(y - b.y).text("px");
  set_attribute_internal(tip, "style", 5, css.data(), css.length());
  after_attribute_change(tip, document->names.style);
}

void tooltip_title_changed(Node* element, const char* name, std::size_t length) {
  Document* document = element->document;
  if (!document->tooltip || length != 5 || std::memcmp(name, "title", 5) != 0 || !document->tooltip_owner) return;
  // Reads the owner's title whichever element changed, so a change elsewhere sets the same text
  // again.
  const Attribute* title = title_of(document->tooltip_owner);
  if (!title || title->value_length == 0) {
    hide_tooltip(document);
    return;
  }
  set_text_content(document->tooltip, title->value, title->value_length);
}

}  // namespace tui
