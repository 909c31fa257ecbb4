// The edit state of a text control (input or textarea) and what layout needs of it: the
// control's value, the kinds of control, and the text shown while editing (password masking
// and the IME composition at the caret). The editing behaviour itself lives in editing/.
#pragma once

#include <cstdint>

#include "dom/document.hpp"

namespace tui {

enum EditKind : std::uint8_t { EDIT_NONE = 0, EDIT_TYPING = 1, EDIT_BACKSPACE = 2, EDIT_DELETE_FORWARD = 3, EDIT_OTHER = 4 };

struct EditSnapshot {
  char* text;  // heap copy
  std::uint32_t length, caret, anchor;
};

struct EditStack {
  EditSnapshot* entries;  // oldest first
  std::uint16_t count, capacity;
};

struct EditState {
  std::uint32_t caret;   // moving end of the selection, a byte offset into the value
  std::uint32_t anchor;  // fixed end; equal to caret when nothing is selected
  EditStack undo, redo;
  std::uint8_t last_edit_kind;
  std::uint8_t applying;  // the value is being written by an edit, so the history stays
  std::uint8_t composing;
  char* composition;
  std::uint32_t composition_length, composition_capacity;
  std::int32_t composition_cursor;
  char* display;  // the shown text when it differs from the value
  std::uint32_t display_capacity;
  std::int32_t preferred_fragment;  // run index + 1 of the caret's affinity, 0 for none
  std::uint32_t preferred_offset;
  std::uint8_t changed;  // the value changed since the control got focus
  std::uint8_t drag_selecting;
};

struct TextView {
  const char* text;
  std::uint32_t length;
};

// Made zeroed on first use; null when memory runs out.
EditState* edit_state(Node* control);
void edit_stack_clear(EditStack* stack);

bool is_text_control(const Node* node);  // an input of the text kind, or a textarea
bool is_textarea(const Node* node);
bool is_password(const Node* node);
bool is_number_input(const Node* node);
bool is_read_only(const Node* node);
// No disabled element among the node and its ancestors.
bool is_enabled(const Node* node);

// The value: the edited text, else the "value" attribute (a textarea: its text content). The
// view may lie in the document's scratch buffer: copy it before the next text query.
TextView control_value(Node* control);

// The text shown while editing when it differs from the value (a password's bullets, the
// composition at the caret); false when the value itself is shown.
bool edit_display_override(Node* control, TextView value, TextView* shown);
// Offsets between the value and the shown text (bullets are three bytes per character, the
// composition sits at the caret).
std::uint32_t value_to_display(Node* control, TextView value, std::uint32_t offset);
std::uint32_t display_to_value(Node* control, TextView value, std::uint32_t offset);

}  // namespace tui
