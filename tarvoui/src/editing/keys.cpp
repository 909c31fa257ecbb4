// The editing keys of a focused text control.
#include <cstring>

#include "dom/dom.hpp"
#include "edit_state/clipboard.hpp"
#include "editing/internal.hpp"
#include "events/event.hpp"
#include "events/key_codes.hpp"
#include "memory/memory.hpp"
#include "text/utf8.hpp"

namespace tui {
namespace {

struct Range {
  std::uint32_t start, end;
};

Range selection_of(const EditState* state) {
  return state->caret < state->anchor ? Range{state->caret, state->anchor} : Range{state->anchor, state->caret};
}

void move_caret(Node* control, EditState* state, std::uint32_t to, bool extend) {
  state->caret = to;
  if (!extend) state->anchor = to;
  Document* document = control->document;
  document->caret_visible = 1;
  document->caret_restart = 1;
  node_invalidate(control, DIRTY_PAINT);
  scroll_caret_into_view(control);
}

bool copy_selection_of(Node* control, EditState* state) {
  const Range r = selection_of(state);
  if (r.start == r.end || is_password(control)) return false;
  const TextView v = control_value(control);
  if (r.end > v.length) return false;
  clipboard_write(control->document, v.text + r.start, r.end - r.start);
  return true;
}

void paste(Node* control, EditState* state) {
  std::size_t length = 0;
  char* text = clipboard_read(control->document, &length);
  if (!text) return;
  length = normalize_newlines(text, length);
  if (!is_textarea(control)) {
    const void* line_end = std::memchr(text, '\n', length);
    if (line_end) length = static_cast<std::size_t>(static_cast<const char*>(line_end) - text);
  }
  if (length < UINT32_MAX) replace_range(control, state->anchor, state->caret, text, static_cast<std::uint32_t>(length), EDIT_OTHER);
  mem_free(text);
}

int ctrl_key(Node* control, EditState* state, std::int32_t key, bool shift) {
  switch (key) {
    case KEY_A: {
      const TextView v = control_value(control);
      state->anchor = 0;
      move_caret(control, state, v.length, true);
      return 1;
    }
    case KEY_C: copy_selection_of(control, state); return 1;
    case KEY_X: {
      if (copy_selection_of(control, state)) replace_range(control, state->anchor, state->caret, "", 0, EDIT_OTHER);
      return 1;
    }
    case KEY_V: paste(control, state); return 1;
    case KEY_Z:
      if (shift) redo(control);
      else undo(control);
      return 1;
    case KEY_Y: redo(control); return 1;
    default: return 0;
  }
}

void horizontal(Node* control, EditState* state, bool right, bool ctrl, bool shift) {
  const Range r = selection_of(state);
  if (r.start != r.end && !shift) {
    // Collapse to the visual end on the side of the movement.
    const bool rtl = caret_in_rtl_fragment(control, state->caret);
    const std::uint32_t to = (right != rtl) ? r.end : r.start;
    move_caret(control, state, to, false);
    return;
  }
  const TextView v = control_value(control);
  std::uint32_t to = state->caret;
  if (ctrl) {
    const bool forward = right != caret_in_rtl_fragment(control, state->caret);
    to = forward ? next_word_boundary(v, state->caret) : previous_word_start(v, state->caret);
  } else {
    to = visual_step(control, state->caret, right);
  }
  move_caret(control, state, to, shift);
}

}  // namespace

bool has_selection(const Node* control) { return control->edit && control->edit->caret != control->edit->anchor; }

int edit_key(Node* control, std::int32_t key, std::int32_t modifiers) {
  EditState* state = edit_state(control);
  if (!state) return 0;
  const bool shift = (modifiers & MOD_SHIFT) != 0;
  const bool ctrl = (modifiers & MOD_CTRL) != 0;
  const bool alt = (modifiers & MOD_ALT) != 0;
  if (alt) return 0;
  const TextView v = control_value(control);
  const Range r = selection_of(state);
  switch (key) {
    case KEY_BACKSPACE:
      if (r.start != r.end) {
        replace_range(control, r.start, r.end, "", 0, EDIT_OTHER);
      } else if (state->caret > 0) {
        const std::uint32_t from = ctrl ? previous_word_start(v, state->caret) : previous_char(v, state->caret);
        replace_range(control, from, state->caret, "", 0, ctrl ? EDIT_OTHER : EDIT_BACKSPACE);
      }
      return 1;
    case KEY_DELETE:
      if (r.start != r.end) {
        replace_range(control, r.start, r.end, "", 0, EDIT_OTHER);
      } else if (state->caret < v.length) {
        const std::uint32_t to = ctrl ? next_word_boundary(v, state->caret) : next_char(v, state->caret);
        replace_range(control, state->caret, to, "", 0, ctrl ? EDIT_OTHER : EDIT_DELETE_FORWARD);
      }
      return 1;
    case KEY_ENTER:
      if (is_textarea(control)) {
        if (r.start != r.end) replace_range(control, r.start, r.end, "", 0, EDIT_OTHER);
        replace_range(control, state->anchor, state->caret, "\n", 1, EDIT_TYPING);
        return 1;
      }
      return commit_on_enter(control) ? 1 : 0;
    case KEY_HOME:
    case KEY_END: {
      const bool end = key == KEY_END;
      const std::uint32_t to = is_textarea(control) && !ctrl ? line_edge(control, state->caret, end) : (end ? v.length : 0);
      move_caret(control, state, to, shift);
      return 1;
    }
    case KEY_LEFT:
    case KEY_RIGHT: horizontal(control, state, key == KEY_RIGHT, ctrl, shift); return 1;
    case KEY_UP:
    case KEY_DOWN:
      if (is_number_input(control)) {
        step_number_input(control, key == KEY_UP ? 1 : -1);
        return 1;
      }
      if (!is_textarea(control)) return 0;
      move_caret(control, state, vertical_step(control, state->caret, key == KEY_UP ? -1 : 1), shift);
      return 1;
    default: break;
  }
  return ctrl ? ctrl_key(control, state, key, shift) : 0;
}

void edit_commands_enabled(Node* control, std::uint8_t flags[8]) {
  std::memset(flags, 0, 8);
  const EditState* state = control->edit;
  const bool read_only = is_read_only(control);
  const bool selected = has_selection(control);
  const bool password = is_password(control);
  flags[1] = !read_only && state && state->undo.count > 0;
  flags[2] = !read_only && selected && !password;
  flags[3] = selected && !password;
  if (!read_only) {
    std::size_t length = 0;
    char* text = clipboard_read(control->document, &length);
    flags[4] = text && length > 0;
    mem_free(text);
  }
  flags[5] = !read_only && selected;
  flags[6] = control_value(control).length > 0;
  flags[7] = !read_only && state && state->redo.count > 0;
}

}  // namespace tui
