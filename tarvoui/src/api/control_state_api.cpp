// C entry points of the checked and selected state of form controls; the work is in forms/.
#include "dom/dom.hpp"
#include "forms/forms.hpp"

using namespace tui;

extern "C" {

int tui_is_checked(tui_node* node) { return is_checked(node); }

void tui_set_checked(tui_node* node, int on) { set_checked(node, on != 0); }

int32_t tui_selected_index(tui_node* select) { return selected_index(select); }

int32_t tui_set_selected_index(tui_node* select, int32_t index) { return set_selected_index(select, index); }

}  // extern "C"
