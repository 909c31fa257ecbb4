// Built-in behaviour of form controls: check boxes and radios, labels, buttons, and the select
// with its pop-up list made of ordinary elements (styled through the classes
// "ui-select-popup", "ui-select-option" and "active").
#pragma once

#include <cstdint>

#include "dom/document.hpp"
#include "dom/dom.hpp"

namespace tui {

int is_checked(const Node* node);
void set_checked(Node* node, bool on);
std::int32_t selected_index(const Node* select);
std::int32_t set_selected_index(Node* select, std::int32_t index);

// The select's options are its direct option children; these return whether anything changed.
bool select_option(Node* select, Node* option);
void choose_option(Node* select, Node* option);
void toggle_control(Node* control);
Node* label_control(Node* label);

void open_select_popup(Document* document, Node* select);
void close_select_popup(Document* document);
// The default action of an unprevented primary click.
void click_default(Document* document, Node* element);
// Keys for controls and the open pop-up; whether the key was handled.
bool control_key(Document* document, Node* focused, std::int32_t key, std::int32_t modifiers);
// A wheel turn over the open pop-up scrolls it by whole rows.
void popup_wheel(Document* document, float notches);

}  // namespace tui
