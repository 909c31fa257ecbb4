// The document input entry points the view calls. The document model has no input handling of
// its own yet, so these give it the plain behaviour: hit testing, hover and focus state,
// pointer, key and wheel events, characters and composition results appended to the focused
// text control, clipboard copy and paste of its value. They keep the names and shapes the
// view will call once the document handles input itself.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dom/document.hpp"

namespace tui {

// Edit menu commands and their enabled flags (bit 1 << command).
enum EditCommand : std::int32_t { EDIT_UNDO = 1, EDIT_CUT, EDIT_COPY, EDIT_PASTE, EDIT_DELETE, EDIT_SELECT_ALL };

struct EditMenuRequest {
  float x, y;  // document coordinates
  std::uint32_t enabled;  // 1 << command
};

// True when the key was handled.
bool input_key(Document* d, bool down, std::int32_t key_code, std::int32_t modifiers, std::int32_t character,
               bool repeat);
void input_char(Document* d, std::uint32_t code_point, std::int32_t modifiers);
void input_pointer_move(Document* d, float x, float y, std::int32_t modifiers);
void input_pointer_button(Document* d, std::int32_t button, bool down, float x, float y, std::int32_t modifiers,
                          bool double_click);
void input_wheel(Document* d, float x, float y, float notches, std::int32_t modifiers);
void input_pointer_leave(Document* d);
void input_composition_update(Document* d, const char* text, std::size_t length, std::size_t caret);
void input_composition_commit(Document* d, const char* text, std::size_t length);
void input_composition_cancel(Document* d);
void input_edit_command(Document* d, std::int32_t command);
bool focus_is_editable(const Document* d);
// The caret's rectangle in document coordinates; false without an editable focus.
bool focus_caret_rect(const Document* d, float* x, float* y, float* width, float* height);
void set_view_focused(Document* d, bool focused);
// The CSS cursor keyword of what lies under the pointer.
std::uint8_t cursor_at_pointer(const Document* d);
bool take_context_menu_request(Document* d, EditMenuRequest* out);
// Drops what the input kept for a document that goes away.
void forget_document_input(const Document* d);
// The preedit text shown at the caret while a composition runs (empty when none).
const char* composition_text(const Document* d, std::size_t* length);

}  // namespace tui
