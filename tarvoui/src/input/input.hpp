// The document's input entry points, called by the view on the UI thread after it stamped the
// clock: hit testing, the hover chain, focus, active and pressed state, the DOM-style events and
// the default actions that listeners did not prevent; also the tooltip, the context-menu
// request, the cursor choice and the window's focus and activation. Every entry point brackets
// its work with begin_dispatch/end_dispatch, so nodes removed by listeners outlive the step.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dom/document.hpp"
#include "tarvoui/tarvoui.h"

namespace tui {

int input_key(Document* document, bool down, std::int32_t key, std::int32_t modifiers, std::int32_t character,
              bool repeat);
int input_char(Document* document, std::uint32_t code_point, std::int32_t modifiers);
void input_pointer_button(Document* document, std::int32_t button, bool down, float x, float y,
                          std::int32_t modifiers, bool double_click);
void input_pointer_move(Document* document, float x, float y, std::int32_t modifiers);
void input_pointer_leave(Document* document);
void input_wheel(Document* document, float x, float y, float notches, std::int32_t modifiers);
void input_composition_update(Document* document, const char* text, std::size_t length, std::int32_t cursor);
void input_composition_commit(Document* document, const char* text, std::size_t length);
void input_composition_cancel(Document* document);
void input_edit_command(Document* document, std::int32_t command);
int take_context_menu_request(Document* document, float* x, float* y, std::uint8_t flags[8]);
std::uint8_t cursor_at_pointer(Document* document);
int focus_caret_rect(Document* document, tui_rect* out);
int focus_is_editable(const Document* document);
void set_view_focused(Document* document, bool focused);
void set_window_active(Document* document, bool active);
void tooltip_show(Document* document);

void update_hover(Document* document, Node* element, float x, float y, std::int32_t modifiers);
void refresh_hover(Document* document, std::int32_t modifiers);
void update_tooltip_target(Document* document, Node* element);
void hide_tooltip(Document* document);
// A "title" attribute changed: the shown tooltip takes the owner's new title, or hides.
void tooltip_title_changed(Node* element, const char* name, std::size_t length);
bool keyboard_scroll(Document* document, std::int32_t key, std::int32_t modifiers);

}  // namespace tui
