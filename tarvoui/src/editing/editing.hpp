// Text editing inside inputs and textareas: caret and selection, typing and deletion, the
// editing keys, clipboard, undo and redo, IME composition, password and number inputs, and
// the caret's geometry in the laid-out control text.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dom/document.hpp"
#include "edit_state/edit_state.hpp"
#include "tarvoui/tarvoui.h"

namespace tui {

inline constexpr std::uint16_t MAX_SNAPSHOTS = 100;

// The value written from outside (not by an edit): caret and anchor are clamped to it and the
// history is dropped. Behind tui_set_value.
std::int32_t set_control_value(Node* control, const char* value, std::size_t length);

// 1 when done (0 for a read-only control or when memory runs out).
int replace_range(Node* control, std::uint32_t from, std::uint32_t to, const char* text, std::uint32_t length,
                  EditKind kind);
int edit_key(Node* control, std::int32_t key, std::int32_t modifiers);
int insert_char(Node* control, std::uint32_t code_point);
void begin_editing(Node* control);
void end_editing(Node* control);
void undo(Node* control);
void redo(Node* control);

void place_caret(Node* control, float x, float y, bool extend, int clicks);
void drag_caret(Node* control, float x, float y);
void end_drag(Node* control);

void composition_update(Node* control, const char* text, std::uint32_t length, std::int32_t cursor);
void composition_commit(Node* control, const char* text, std::uint32_t length);
void composition_cancel(Node* control);

// flags[command] for commands 1..7 (undo, cut, copy, paste, delete, select all, redo).
void edit_commands_enabled(Node* control, std::uint8_t flags[8]);
bool has_selection(const Node* control);

const char* input_display_text(Node* control, std::uint32_t* length);
void input_display_selection(Node* control, std::uint32_t* start, std::uint32_t* end, std::uint32_t* caret,
                             std::uint32_t* composition_start, std::uint32_t* composition_end);
// In view coordinates; false without a layout.
bool input_caret_rect(Node* control, tui_rect* out);
void scroll_caret_into_view(Node* control);

// Word characters: ASCII letters and digits, "_", and every non-space code point above 127.
bool is_word_character(std::uint32_t code_point);

}  // namespace tui
