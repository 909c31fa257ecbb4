// C entry points of input handling; the work stays in input/.
#include "input/input.hpp"

using namespace tui;

extern "C" {

// C callers pass flags as int; comparing with 0 makes any non-zero value true, so down = 2 means
// pressed. The int result of input_key is returned unchanged.
int tui_input_key(tui_document* document, int down, int32_t key_code, int32_t modifiers, int32_t character,
                  int repeat) {
  return input_key(document, down != 0, key_code, modifiers, character, repeat != 0);
}

// Takes one whole code point rather than UTF-8 bytes, unlike the composition calls, which take
// counted text.
int tui_input_char(tui_document* document, uint32_t code_point, int32_t modifiers) {
  return input_char(document, code_point, modifiers);
}

// One entry point serves both press and release, told apart by down; a double click is flagged by
// the caller, not timed here.
void tui_input_pointer_button(tui_document* document, int32_t button, int down, float x, float y, int32_t modifiers,
                              int double_click) {
  input_pointer_button(document, button, down != 0, x, y, modifiers, double_click != 0);
}

void tui_input_pointer_move(tui_document* document, float x, float y, int32_t modifiers) {
  input_pointer_move(document, x, y, modifiers);
}

void tui_input_pointer_leave(tui_document* document) { input_pointer_leave(document); }

void tui_input_wheel(tui_document* document, float x, float y, float notches, int32_t modifiers) {
  input_wheel(document, x, y, notches, modifiers);
}

// Text and cursor are forwarded as given, so the cursor is not checked against the length here.
void tui_input_composition_update(tui_document* document, const char* text, size_t length, int32_t cursor) {
  input_composition_update(document, text, length, cursor);
}

void tui_input_composition_commit(tui_document* document, const char* text, size_t length) {
  input_composition_commit(document, text, length);
}

void tui_input_composition_cancel(tui_document* document) { input_composition_cancel(document); }

void tui_input_edit_command(tui_document* document, int32_t command) { input_edit_command(document, command); }

// With any output pointer null the answer is 0 and take_context_menu_request is not called. The
// array parameter is really a pointer, which is why flags can be tested for null.
int tui_take_context_menu_request(tui_document* document, float* x, float* y, uint8_t flags[8]) {
  return x && y && flags ? take_context_menu_request(document, x, y, flags) : 0;
}

int32_t tui_cursor_at_pointer(tui_document* document) { return cursor_at_pointer(document); }

// A null out gives 0 without asking for the caret.
int tui_focus_caret_rect(tui_document* document, tui_rect* out) { return out ? focus_caret_rect(document, out) : 0; }

int tui_focus_is_editable(tui_document* document) { return focus_is_editable(document); }

// Any non-zero value means focused.
void tui_set_view_focused(tui_document* document, int focused) { set_view_focused(document, focused != 0); }

void tui_tooltip_show(tui_document* document) { tooltip_show(document); }

}  // extern "C"
