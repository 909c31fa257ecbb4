// Writing the value: edits with their undo snapshots, values set from outside, the start and
// end of editing, undo and redo, and number inputs.
#include <charconv>
#include <cmath>
#include <cstring>

#include "dom/dom.hpp"
#include "editing/editing.hpp"
#include "editing/history.hpp"
#include "events/event.hpp"
#include "editing/internal.hpp"
#include "memory/memory.hpp"
#include "text/utf8.hpp"

namespace tui {
namespace {

// parse_number reads no further than this many bytes, while number_attribute refuses a longer
// attribute outright.
constexpr std::size_t NUMBER_TEXT_LIMIT = 31;
// Significant digits written. Ten are few enough to hide binary rounding: 0.1 + 0.2 comes out as
// 0.3.
constexpr int NUMBER_DIGITS = 10;

// Backs up over UTF-8 continuation bytes (10xxxxxx) to the start of a character. For the two bytes
// of "é", offset 1 becomes 0; an offset at or past the end becomes the length.
std::uint32_t char_start_at_or_before(TextView v, std::uint32_t offset) {
  if (offset > v.length) offset = v.length;
  while (offset > 0 && offset < v.length && (static_cast<unsigned char>(v.text[offset]) & 0xC0) == 0x80) --offset;
  return offset;
}

// Caret and anchor are byte offsets, so after a change of value they may point past the end or
// into the middle of a character.
void clamp_caret(Node* control) {
  EditState* state = control->edit;
  if (!state) return;
  const TextView v = control_value(control);
  state->caret = char_start_at_or_before(v, state->caret);
  state->anchor = char_start_at_or_before(v, state->anchor);
}

// The value as an edit writes it: the history stays.
bool write_value(Node* control, const char* text, std::uint32_t length) {
  EditState* state = control->edit;
  // While this is set, a set_control_value call reached from inside returns before it clears undo
  // and redo. The caller must already have made the edit state.
  state->applying = 1;
  const bool ok = set_value(control, text, length) == TUI_OK;
  state->applying = 0;
  clamp_caret(control);
  return ok;
}

// The caller frees the result with mem_free; null means the allocation failed. The extra byte
// holds the terminator, also for an empty value.
char* copy_of(TextView v) {
  auto* copy = static_cast<char*>(mem_alloc(std::size_t{v.length} + 1));
  if (!copy) return nullptr;
  if (v.length) std::memcpy(copy, v.text, v.length);
  copy[v.length] = '\0';
  return copy;
}

void show_caret(Node* control) {
  Document* document = control->document;
  document->caret_visible = 1;
  document->caret_restart = 1;
}

// A decimal number at the start of the text (after blanks and a plus sign).
bool parse_number(const char* text, std::size_t length, double* out) {
  if (length > NUMBER_TEXT_LIMIT) length = NUMBER_TEXT_LIMIT;
  const char* p = text;
  const char* end = text + length;
  while (p < end && (*p == ' ' || *p == '\t' || *p == '\n')) ++p;
  // std::from_chars accepts neither leading blanks nor a plus sign, so both are skipped by hand.
  if (p < end && *p == '+') ++p;
  double value = 0;
  const auto [stop, error] = std::from_chars(p, end, value, std::chars_format::general);
  // Text after the number is ignored, so "12abc" gives 12. The finite test is needed because
  // from_chars also reads "inf" and "nan". On failure the output is left untouched.
  if (error != std::errc() || stop == p || !std::isfinite(value)) return false;
  *out = value;
  return true;
}

bool number_attribute(Node* control, const char* name, double* out) {
  // The name is only looked up; without an atom for it the attribute counts as absent.
  const Atom a = atom_find(&control->document->atoms, name, std::strlen(name));
  const Attribute* at = a ? find_attribute(control, a) : nullptr;
  if (!at || at->value_length < 1 || at->value_length > NUMBER_TEXT_LIMIT) return false;
  return parse_number(at->value, at->value_length, out);
}

// Clamped by "min" and "max" and written as "%.10g" would write it, whatever the locale.
void write_number(Node* control, double value, bool valid) {
  double limit = 0;
  // The maximum is applied last and wins if the limits cross: with min 10 and max 5, a value of 7
  // becomes 10 and then 5.
  if (valid && number_attribute(control, "min", &limit) && value < limit) value = limit;
  if (valid && number_attribute(control, "max", &limit) && value > limit) value = limit;
  char text[64];
  std::size_t length = 0;
  // An invalid number leaves the length at 0, which empties the control.
  if (valid) {
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, NUMBER_DIGITS);
    length = static_cast<std::size_t>(result.ptr - text);
  }
  const TextView current = control_value(control);
  // Unchanged text ends here, so it makes no undo step and fires no input event.
  if (current.length == length && std::memcmp(current.text, text, length) == 0) return;
  replace_range(control, 0, current.length, text, static_cast<std::uint32_t>(length), EDIT_OTHER);
}

// Rewrites the value in its plain form: " 007.50" becomes "7.5" if the limits allow it, and text
// that is no number becomes empty.
void normalize_number(Node* control) {
  const TextView v = control_value(control);
  double value = 0;
  const bool valid = parse_number(v.text, v.length, &value);
  write_number(control, value, valid);
}

void step_number(Node* control, int direction) {
  double step = 1;
  // A missing, unreadable, zero or negative step counts as 1.
  if (!number_attribute(control, "step", &step) || !(step > 0)) step = 1;
  const TextView v = control_value(control);
  double value = 0;
  // An empty or unreadable value steps from 0, so one step up with the default step gives 1,
  // within the limits.
  if (!parse_number(v.text, v.length, &value)) value = 0;
  write_number(control, value + direction * step, true);
}

// Serves undo and redo alike, with the stacks swapped: the present value goes onto one stack
// before the newest snapshot is taken off the other. If that push fails, nothing is changed.
void restore(Node* control, EditStack* from, EditStack* to) {
  EditState* state = edit_state(control);
  if (!state || from->count == 0) return;
  const TextView v = control_value(control);
  if (!push_snapshot(to, v.text, v.length, state->caret, state->anchor)) return;
  EditSnapshot s{};
  pop_snapshot(from, &s);
  write_value(control, s.text, s.length);
  mem_free(s.text);
  // Set after the write, because write_value has clamped the old caret against the new text.
  state->caret = s.caret;
  state->anchor = s.anchor;
  clamp_caret(control);
  // Makes the next edit of any kind take its own snapshot, which also clears the redo stack.
  state->last_edit_kind = EDIT_NONE;
  state->changed = 1;
  show_caret(control);
  node_invalidate(control, DIRTY_PAINT);
  scroll_caret_into_view(control);
  fire_simple_event(EVENT_INPUT, control);
}

}  // namespace

std::int32_t set_control_value(Node* control, const char* value, std::size_t length) {
  const std::int32_t status = set_value(control, value, length);
  // A value from outside makes the snapshots obsolete, so the history is dropped below. It stays
  // when the write failed, when there is no edit state, or when an edit itself is writing.
  if (status != TUI_OK || !control->edit || control->edit->applying) return status;
  clamp_caret(control);
  edit_stack_clear(&control->edit->undo);
  edit_stack_clear(&control->edit->redo);
  control->edit->last_edit_kind = EDIT_NONE;
  return status;
}

// Accepts the range in either order and cuts it to the value's length. Returns 1 once the value is
// written, and 0 for a read-only control or a failed allocation or write.
int replace_range(Node* control, std::uint32_t from, std::uint32_t to, const char* text, std::uint32_t length,
                  EditKind kind) {
  if (is_read_only(control)) return 0;
  EditState* state = edit_state(control);
  if (!state) return 0;
  char* old = copy_of(control_value(control));
  if (!old) return 0;
  const TextView value{old, static_cast<std::uint32_t>(std::strlen(old))};
  std::uint32_t start = from < to ? from : to;
  std::uint32_t end = from < to ? to : from;
  if (start > value.length) start = value.length;
  if (end > value.length) end = value.length;
  // Computed in 64 bits so that the sum cannot wrap; the limit below keeps it within 32 bits.
  // Replacing 1 to 3 of a 5-byte value with 4 bytes gives 5 - 2 + 4 = 7.
  const std::uint64_t total = std::uint64_t{value.length} - (end - start) + length;
  auto* fresh = total < UINT32_MAX ? static_cast<char*>(mem_alloc(static_cast<std::size_t>(total) + 1)) : nullptr;
  if (!fresh) {
    mem_free(old);
    return 0;
  }
  std::memcpy(fresh, value.text, start);
  if (length) std::memcpy(fresh + start, text, length);
  std::memcpy(fresh + start + length, value.text + end, value.length - end);
  fresh[total] = '\0';

  // Edits of one kind share a snapshot, but a typed space or newline starts a new one. After
  // typing "ab cd" into an empty control, the first undo gives "ab" and the second gives the empty
  // value.
  const bool word_break = kind == EDIT_TYPING && length == 1 && (text[0] == ' ' || text[0] == '\n');
  if (kind == EDIT_OTHER || kind != state->last_edit_kind || word_break) {
    if (push_snapshot(&state->undo, value.text, value.length, state->caret, state->anchor)) edit_stack_clear(&state->redo);
  }
  state->last_edit_kind = kind;
  // Moved only after the snapshot has recorded the old caret, and before the write, whose clamp
  // then checks the new position.
  state->caret = state->anchor = start + length;
  const bool written = write_value(control, fresh, static_cast<std::uint32_t>(total));
  mem_free(fresh);
  mem_free(old);
  if (!written) return 0;
  state->changed = 1;
  show_caret(control);
  scroll_caret_into_view(control);
  // Fired last, so listeners find the value, caret and history already up to date.
  fire_simple_event(EVENT_INPUT, control);
  return 1;
}

// The result tells whether the character was consumed, not whether the value changed: one refused
// by a number input still returns 1.
int insert_char(Node* control, std::uint32_t code_point) {
  if (code_point < 32 || code_point == 127) return 0;
  if (is_number_input(control)) {
    // Filters single characters, not syntax, so "1-e" can be typed; normalize_number settles it
    // when the value is committed.
    const bool allowed = code_point == '-' || code_point == '.' || (code_point >= '0' && code_point <= '9') ||
                         code_point == 'e' || code_point == 'E';
    if (!allowed) return 1;
  }
  unsigned char bytes[4];
  const std::size_t n = utf8_encode(code_point, bytes);
  if (n == 0) return 1;
  EditState* state = edit_state(control);
  if (!state) return 1;
  // Typing over a selection gets an undo step of its own.
  const EditKind kind = state->caret == state->anchor ? EDIT_TYPING : EDIT_OTHER;
  replace_range(control, state->anchor, state->caret, reinterpret_cast<const char*>(bytes), static_cast<std::uint32_t>(n), kind);
  return 1;
}

// Starts a fresh session: undo cannot reach behind it, and the change event will depend on edits
// made from here on.
void begin_editing(Node* control) {
  EditState* state = edit_state(control);
  if (!state) return;
  state->changed = 0;
  state->last_edit_kind = EDIT_NONE;
  show_caret(control);
  clamp_caret(control);
  edit_stack_clear(&state->undo);
  edit_stack_clear(&state->redo);
  node_invalidate(control, DIRTY_PAINT);
}

void end_editing(Node* control) {
  EditState* state = control->edit;
  if (!state) return;
  composition_cancel(control);
  state->drag_selecting = 0;
  node_invalidate(control, DIRTY_PAINT);
  if (!state->changed) return;
  // Normalized before the change event so that listeners read the final number. The rewrite goes
  // through replace_range and sets the changed flag again, so the flag is cleared only afterwards.
  if (is_number_input(control)) normalize_number(control);
  state->changed = 0;
  fire_simple_event(EVENT_CHANGE, control);
}

void undo(Node* control) {
  if (EditState* state = edit_state(control)) restore(control, &state->undo, &state->redo);
}

void redo(Node* control) {
  if (EditState* state = edit_state(control)) restore(control, &state->redo, &state->undo);
}

// Enter in an input commits a changed value; Up and Down step a number input.
bool commit_on_enter(Node* control) {
  EditState* state = edit_state(control);
  if (!state || !state->changed) return true;
  if (is_number_input(control)) normalize_number(control);
  // Cleared so that end_editing does not report the same change a second time.
  state->changed = 0;
  fire_simple_event(EVENT_CHANGE, control);
  return true;
}

void step_number_input(Node* control, int direction) { step_number(control, direction); }

}  // namespace tui
