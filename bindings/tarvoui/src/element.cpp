/*
 * Forwards operations on a borrowed node to the C interface, passing strings as pointer and length
 * so that they need no terminator. Calls that report a status turn it into a UiResult, while text
 * getters copy the returned bytes into strings that the caller owns. The node is not checked here
 * and must belong to a living Document.
 */
#include <cstdio>
#include <cstdlib>

#include "bindings/tarvoui.hpp"
#include "status.hpp"

namespace ui {

UiResult<> Element::append_child(const Element& child) const {
  return status_result(tui_append_child(node_, child.node_));
}

UiResult<> Element::set_attribute(std::string_view name, std::string_view value) const {
  return status_result(tui_set_attribute(node_, name.data(), name.size(), value.data(), value.size()));
}

UiResult<> Element::remove_attribute(std::string_view name) const {
  return status_result(tui_remove_attribute(node_, name.data(), name.size()));
}

std::optional<std::string> Element::attribute(std::string_view name) const {
  std::size_t length = 0;
  const char* value = tui_get_attribute(node_, name.data(), name.size(), &length);
  // Only null means missing: a non-null pointer with length 0 gives an engaged optional holding an
  // empty string.
  if (!value) return std::nullopt;
  return std::string(value, length);
}

bool Element::has_attribute(std::string_view name) const {
  return tui_has_attribute(node_, name.data(), name.size()) != 0;
}

std::string Element::text_content() const {
  std::size_t length = 0;
  const char* text = tui_get_text_content(node_, &length);
  // Null is tested first, since a string can't be built from a null pointer and a length; to the
  // caller, no text and empty text look the same.
  return text ? std::string(text, length) : std::string();
}

UiResult<> Element::set_text_content(std::string_view text) const {
  return status_result(tui_set_text_content(node_, text.data(), text.size()));
}

std::string Element::value() const {
  std::size_t length = 0;
  const char* text = tui_get_value(node_, &length);
  return text ? std::string(text, length) : std::string();
}

UiResult<> Element::set_value(std::string_view text) const {
  return status_result(tui_set_value(node_, text.data(), text.size()));
}

UiResult<> Element::class_add(std::string_view name) const {
  return status_result(tui_class_add(node_, name.data(), name.size()));
}

UiResult<> Element::class_remove(std::string_view name) const {
  return status_result(tui_class_remove(node_, name.data(), name.size()));
}

bool Element::class_contains(std::string_view name) const {
  return tui_class_contains(node_, name.data(), name.size()) != 0;
}

void Element::set_disabled(bool on) const { tui_set_disabled(node_, on ? 1 : 0); }

UiResult<> Element::set_selected_index(std::int32_t index) const {
  return status_result(tui_set_selected_index(node_, index));
}

tui_rect Element::rect() const { return tui_element_rect(node_); }

Element UiEvent::target() const {
  tui_node* node = tui_event_target(event_);
  if (!node) fatal_programming_error("event without target");
  return Element(*document_, node);
}

void set_hidden(const Element& element, bool shown) {
  constexpr std::string_view HIDDEN = "hidden";
  // Acting only on a change keeps repeated calls from writing to the node: shown without the
  // attribute, or hidden with it, does nothing. Failures are dropped.
  const bool present = element.has_attribute(HIDDEN);
  if (shown && present) {
    (void)element.remove_attribute(HIDDEN);
  } else if (!shown && !present) {
    (void)element.set_attribute(HIDDEN, "");
  }
}

}  // namespace ui
