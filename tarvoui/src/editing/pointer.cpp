// The caret placed and dragged by the pointer, and the shown text with its selection for
// painting.
#include "dom/dom.hpp"
#include "editing/internal.hpp"
#include "text/utf8.hpp"

namespace tui {
namespace {

// Grows outward from the offset in both directions while the neighbouring characters are word
// characters. In "foo bar" an offset of 1 selects 0 to 3, and an offset of 3, just before the
// space, also selects "foo", because only the backward walk finds letters. Between two non-word
// characters the selection is empty.
void select_word_at(Node* control, EditState* state, std::uint32_t offset) {
  const TextView v = control_value(control);
  std::uint32_t start = offset;
  while (start > 0) {
    const std::uint32_t before = previous_char(v, start);
    std::size_t n = 1;
    if (!is_word_character(utf8_decode(reinterpret_cast<const unsigned char*>(v.text) + before, v.length - before, &n))) break;
    start = before;
  }
  std::uint32_t end = offset;
  while (end < v.length) {
    std::size_t n = 1;
    if (!is_word_character(utf8_decode(reinterpret_cast<const unsigned char*>(v.text) + end, v.length - end, &n))) break;
    end = next_char(v, end);
  }
  state->anchor = start;
  state->caret = end;
}

// Moving the caret leaves the value as it is, so the repaint has to be requested here.
void show(Node* control) {
  Document* document = control->document;
  document->caret_visible = 1;
  document->caret_restart = 1;
  node_invalidate(control, DIRTY_PAINT);
}

}  // namespace

void place_caret(Node* control, float x, float y, bool extend, int clicks) {
  EditState* state = edit_state(control);
  if (!state) return;
  // Cancelled before the hit test, so that the offset is taken with no composition pending.
  composition_cancel(control);
  const std::uint32_t offset = offset_at_point(control, x, y);
  state->preferred_fragment = 0;
  // A multiple click ignores extend and starts no drag, so the selected word is not changed by a
  // drag begun here.
  if (clicks >= 2) {
    select_word_at(control, state, offset);
  } else {
    state->caret = offset;
    // When extending, the anchor stays put and the selection runs from it to the new caret.
    if (!extend) state->anchor = offset;
    state->drag_selecting = 1;
  }
  show(control);
  scroll_caret_into_view(control);
}

void drag_caret(Node* control, float x, float y) {
  EditState* state = control->edit;
  if (!state || !state->drag_selecting) return;
  const std::uint32_t offset = offset_at_point(control, x, y);
  // Pointer moves that stay on the same offset cost no repaint and no scrolling.
  if (offset == state->caret) return;
  state->caret = offset;
  show(control);
  scroll_caret_into_view(control);
}

void end_drag(Node* control) {
  if (control && control->edit) control->edit->drag_selecting = 0;
}

const char* input_display_text(Node* control, std::uint32_t* length) {
  const TextView value = control_value(control);
  TextView shown{};
  if (edit_display_override(control, value, &shown)) {
    *length = shown.length;
    return shown.text;
  }
  *length = value.length;
  return value.text;
}

// All results are offsets into the shown text, which can differ from the value, so caret and
// anchor go through value_to_display.
void input_display_selection(Node* control, std::uint32_t* start, std::uint32_t* end, std::uint32_t* caret,
                             std::uint32_t* composition_start, std::uint32_t* composition_end) {
  const TextView value = control_value(control);
  const EditState* state = control->edit;
  const std::uint32_t c = state ? state->caret : 0;
  const std::uint32_t a = state ? state->anchor : 0;
  const std::uint32_t shown_caret = value_to_display(control, value, c);
  // The composition is drawn at the caret and replaces the selection. With the caret shown at 5, a
  // composition cursor of 2 and a length of 3, the selection is empty at 5, the caret is at 7 and
  // the composition spans 5 to 8.
  if (state && state->composing) {
    *start = *end = shown_caret;
    *caret = shown_caret + static_cast<std::uint32_t>(state->composition_cursor);
    *composition_start = shown_caret;
    *composition_end = shown_caret + state->composition_length;
    return;
  }
  // The anchor may lie on either side of the caret, so the two are put in order; the caret is
  // reported separately.
  const std::uint32_t shown_anchor = value_to_display(control, value, a);
  *start = shown_caret < shown_anchor ? shown_caret : shown_anchor;
  *end = shown_caret < shown_anchor ? shown_anchor : shown_caret;
  *caret = shown_caret;
  *composition_start = *composition_end = shown_caret;
}

}  // namespace tui
