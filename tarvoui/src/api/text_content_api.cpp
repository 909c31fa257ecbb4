// C entry points over dom/text_content.
#include "dom/dom.hpp"
#include "editing/editing.hpp"

extern "C" {

// Pointer and length go through unchecked, and the status comes back as is.
int32_t tui_set_text_content(tui_node* node, const char* text, size_t length) { return tui::set_text_content(node, text, length); }
const char* tui_get_text_content(tui_node* node, size_t* out_length) { return tui::get_text_content(node, out_length); }
// Forwards to set_control_value, while the getter below uses get_value; follow both when changing
// how values are stored.
int32_t tui_set_value(tui_node* node, const char* value, size_t length) {
  return tui::set_control_value(node, value, length);
}
const char* tui_get_value(tui_node* node, size_t* out_length) { return tui::get_value(node, out_length); }

}  // extern "C"
