// C entry points over dom/tree.
#include "dom/dom.hpp"

extern "C" {

// Node pointers are forwarded unchecked throughout these functions, so rules about null or foreign
// nodes belong in dom/tree.
tui_node* tui_create_element(tui_document* document, const char* name, size_t length) { return tui::create_element(document, name, length); }
// Returns a status that callers should test, since a refused insertion is reported no other way at
// this level.
int32_t tui_insert(tui_node* parent, tui_node* child, tui_node* before) { return tui::insert(parent, child, before); }
int32_t tui_append_child(tui_node* parent, tui_node* child) { return tui::append_child(parent, child); }
// Returns nothing, so a caller cannot learn from it whether the tree changed.
void tui_remove(tui_node* node) { tui::remove(node); }
tui_node* tui_first_child(tui_node* node) { return tui::first_child(node); }
tui_node* tui_last_child(tui_node* node) { return tui::last_child(node); }
// Together with tui_first_child this walks a child list; fetch the next sibling before removing
// the current node.
tui_node* tui_next_sibling(tui_node* node) { return tui::next_sibling(node); }
tui_node* tui_parent(tui_node* node) { return tui::parent(node); }
int tui_is_text(tui_node* node) { return tui::is_text(node); }
tui_node* tui_document_root(tui_document* document) { return tui::document_root(document); }
tui_node* tui_get_element_by_id(tui_document* document, const char* id, size_t length) { return tui::get_element_by_id(document, id, length); }

}  // extern "C"
