// Tree, attribute, class and text operations shared inside the library (the HTML parser,
// events, the host). The C interface functions are thin checks over these.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dom/document.hpp"

namespace tui {

void node_invalidate(Node* node, std::uint8_t bits);
// "dir" refresh: the nearest element with a "dir" attribute is restyled when it says "auto".
void dir_refresh(Node* from);

// Unlinks a node from its parent and siblings (not from the deferred-free list).
void node_unlink(Node* node);
// Detaches a node from the tree and frees it, or defers the free while a dispatch runs.
void remove_node(Node* node);
// Status result as the C interface reports it.
std::int32_t insert_node(Node* parent, Node* child, Node* before);
// Frees every subtree queued while dispatch ran.
void free_deferred(Document* document);

Node* create_element_node(Document* document, const char* name, std::size_t length);
Node* create_text_node(Document* document, const char* text, std::size_t length);
// Replaces a node's text buffer; false when memory runs out (the old text stays).
bool node_set_text(Node* node, const char* text, std::size_t length);

// The parser's setter: stores the value and applies the name's side effects; 0 or 5.
std::int32_t set_attribute_internal(Node* element, const char* name, std::size_t length, const char* value,
                                    std::size_t value_length);
Attribute* find_attribute(const Node* element, Atom name);
// Restyle and relayout as far as the attribute's name asks for them.
void after_attribute_change(Node* element, Atom name);
bool has_class(const Node* element, Atom name);
// 0 or 5; the class list is rebuilt into the "class" attribute.
std::int32_t class_add_atom(Node* element, const char* name, std::size_t length);
std::int32_t class_remove_atom(Node* element, const char* name, std::size_t length);

// Gives the html element the "ui-window-inactive" class while the window is inactive.
void apply_window_inactive_class(Document* document);

bool is_element(const Node* node);
bool is_option(const Node* node);  // null gives false
// A select's option with the checked flag, else its first option; null without options.
Node* selected_option(const Node* select);
bool is_ancestor_or_self(const Node* ancestor, const Node* node);

// Behind the C entry points of the same names.
int32_t set_text_content(tui_node* node, const char* text, size_t length);
const char* get_text_content(tui_node* node, size_t* out_length);
int32_t set_value(tui_node* node, const char* value, size_t length);
const char* get_value(tui_node* node, size_t* out_length);

// Behind the C entry points of the same names.
tui_node* create_element(tui_document* document, const char* name, size_t length);
int32_t insert(tui_node* parent, tui_node* child, tui_node* before);
int32_t append_child(tui_node* parent, tui_node* child);
void remove(tui_node* node);
tui_node* first_child(tui_node* node);
tui_node* last_child(tui_node* node);
tui_node* next_sibling(tui_node* node);
tui_node* parent(tui_node* node);
int is_text(tui_node* node);
tui_node* document_root(tui_document* document);
tui_node* get_element_by_id(tui_document* document, const char* id, size_t length);

}  // namespace tui
