/*
 * Turns pointer, key, wheel, character and composition input into state changes and events on a
 * Document. Work that fires events sits between begin_dispatch and end_dispatch, because handlers
 * run in the middle of it and can move the focus or destroy the document; that is why destroyed is
 * tested again after an event. A mouse press moves the focus, and typed, pasted or composed text
 * then goes to the focused text control. Edits rebuild the control's whole value and pass through
 * set_value, which fires the input event. Preedit text is held outside the document, in a map
 * keyed by its address.
 */
#include "window/document_input.hpp"

#include <cstring>
#include <string>
#include <unordered_map>

#include "dom/dom.hpp"
#include "events/event.hpp"
#include "layout/layout.hpp"
#include "memory/memory.hpp"
#include "scroll/scroll.hpp"
#include "css/vocabulary.hpp"
#include "style/computed_style.hpp"
#include "tarvoui/tarvoui.h"

namespace tui {
namespace {

// The same codes map_key yields: 256 for Backspace and upper-case ASCII for letters, so Ctrl+C
// matches 67.
constexpr std::int32_t KEY_BACKSPACE = 256;
constexpr std::int32_t KEY_C = 67, KEY_V = 86, KEY_X = 88, KEY_A = 65;
constexpr float WHEEL_STEP_PX = 48;  // three 16 px lines per notch

// Composition text per document; the document record has no field for it.
std::unordered_map<const Document*, std::string>& preedits() {
  // The key is a bare address, so an entry that outlived its document would show up in a new one
  // allocated at the same place; forget_document_input removes it.
  static std::unordered_map<const Document*, std::string> map;
  return map;
}

// Falls back to body, then html, so events still have a target when nothing is focused or hit.
Node* target_or_body(Document* d, Node* n) { return n ? n : (d->body ? d->body : d->html); }

// Null and disabled nodes answer false, so callers pass d->focused without testing it first.
bool is_text_control(const Node* n) { return n && n->control_kind == CONTROL_TEXT && !(n->state & STATE_DISABLED); }

// The tabindex attribute counts by its presence alone; its value is not read, so -1 makes an
// element focusable here too.
bool is_focusable(const Document* d, const Node* n) {
  if (!n || n->kind != NODE_ELEMENT || (n->state & STATE_DISABLED)) return false;
  return n->control_kind != CONTROL_NONE || (d->names.tabindex && find_attribute(n, d->names.tabindex));
}

// Invalidates just the nodes whose bits really changed, so setting a bit twice costs no restyle.
// With ancestors, the walk ends at the first node that is not an element.
void set_state(Node* n, std::uint16_t bit, bool on, bool with_ancestors) {
  for (Node* p = n; p && p->kind == NODE_ELEMENT; p = with_ancestors ? p->parent : nullptr) {
    const std::uint16_t before = p->state;
    p->state = on ? (p->state | bit) : (p->state & ~bit);
    if (p->state != before) node_invalidate(p, DIRTY_STYLE | DIRTY_PAINT);
    if (!with_ancestors) break;
  }
}

// The old node loses its state and d->focused is cleared before blur fires, so a blur handler
// finds nothing focused. A null target just drops the focus.
void move_focus(Document* d, Node* to) {
  if (d->focused == to) return;
  Node* from = d->focused;
  if (from) {
    set_state(from, STATE_FOCUS, false, false);
    d->focused = nullptr;
    fire_simple_event(EVENT_BLUR, from);
  }
  // A composition belongs to the control being left, so its preedit must not carry over to the
  // next one.
  preedits().erase(d);
  if (to && !d->destroyed) {
    d->focused = to;
    set_state(to, STATE_FOCUS, true, false);
    d->caret_restart = 1;
    fire_simple_event(EVENT_FOCUS, to);
  }
}

std::string value_of(Node* n) {
  std::size_t len = 0;
  const char* v = tui_get_value(n, &len);
  return v ? std::string(v, len) : std::string();
}

// The value is stored and marked as edited before the event, so an input handler reads the new
// text.
void set_value(Node* n, const std::string& v) {
  tui_set_value(n, v.data(), v.size());
  n->value_edited = 1;
  fire_simple_event(EVENT_INPUT, n);
}

// Text goes to the end of the value, as no caret position is kept: "ab" and "c" give "abc".
void insert_text(Document* d, const char* text, std::size_t length) {
  Node* f = d->focused;
  if (!is_text_control(f) || length == 0) return;
  set_value(f, value_of(f) + std::string(text, length));
}

void erase_last(Document* d) {
  Node* f = d->focused;
  if (!is_text_control(f)) return;
  std::string v = value_of(f);
  if (v.empty()) return;
  // Steps back over UTF-8 continuation bytes so a whole code point goes. For "aé" (61 C3 A9) cut
  // starts at 2, moves to 1 and leaves "a".
  std::size_t cut = v.size() - 1;
  while (cut > 0 && (static_cast<unsigned char>(v[cut]) & 0xC0) == 0x80) --cut;
  v.resize(cut);
  set_value(f, v);
}

void copy_value(Document* d, bool cut) {
  Node* f = d->focused;
  if (!is_text_control(f) || !d->clipboard_write) return;
  const std::string v = value_of(f);
  // An empty value leaves the clipboard as it was, and a cut then fires no input event.
  if (v.empty()) return;
  d->clipboard_write(d->clipboard_data, v.data(), v.size());
  if (cut) set_value(f, {});
}

void paste(Document* d) {
  if (!is_text_control(d->focused) || !d->clipboard_read) return;
  char* text = nullptr;
  std::size_t length = 0;
  if (!d->clipboard_read(d->clipboard_data, &text, &length)) return;
  insert_text(d, text, length);
  // The clipboard callback hands over ownership of the buffer; insert_text has copied the text by
  // now.
  mem_free(text);
}

void hover(Document* d, Node* under) {
  if (d->hovered == under) return;
  Node* old = d->hovered;
  if (old) {
    // The old chain is cleared before the new one is set, so ancestors common to both end up
    // hovered.
    set_state(old, STATE_HOVER, false, true);
    fire_simple_event(EVENT_MOUSELEAVE, old);
  }
  d->hovered = under;
  if (under) {
    set_state(under, STATE_HOVER, true, true);
    fire_simple_event(EVENT_MOUSEENTER, under);
  }
}

}  // namespace

// The event fires first, and the built-in editing runs only on a key press that no handler
// prevented. Backspace and Ctrl+C, X or V count as handled even when no text control has the
// focus.
bool input_key(Document* d, bool down, std::int32_t key_code, std::int32_t modifiers, std::int32_t character,
               bool repeat) {
  if (!d) return false;
  begin_dispatch(d);
  Node* target = target_or_body(d, d->focused);
  const bool prevented =
      fire_key_event(down ? EVENT_KEYDOWN : EVENT_KEYUP, target, key_code, modifiers, character, repeat ? 1 : 0);
  bool handled = prevented;
  if (down && !prevented && !d->destroyed) {
    const bool ctrl = (modifiers & MOD_CTRL) != 0;
    if (key_code == KEY_BACKSPACE) {
      erase_last(d);
      handled = true;
    } else if (ctrl && key_code == KEY_C) {
      copy_value(d, false);
      handled = true;
    } else if (ctrl && key_code == KEY_X) {
      copy_value(d, true);
      handled = true;
    } else if (ctrl && key_code == KEY_V) {
      paste(d);
      handled = true;
    }
  }
  end_dispatch(d);
  return handled;
}

void input_char(Document* d, std::uint32_t cp, std::int32_t) {
  // Control characters stop here, so a tab or newline typed as a character never reaches the
  // value.
  if (!d || cp < 32 || cp == 127 || cp > 0x10FFFF) return;
  char buf[4];
  std::size_t n = 0;
  if (cp < 0x80) {
    buf[n++] = static_cast<char>(cp);
  } else if (cp < 0x800) {
    buf[n++] = static_cast<char>(0xC0 | (cp >> 6));
    buf[n++] = static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    // Three-byte form: U+20AC becomes E2 82 AC.
    buf[n++] = static_cast<char>(0xE0 | (cp >> 12));
    buf[n++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    buf[n++] = static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    buf[n++] = static_cast<char>(0xF0 | (cp >> 18));
    buf[n++] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    buf[n++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    buf[n++] = static_cast<char>(0x80 | (cp & 0x3F));
  }
  begin_dispatch(d);
  insert_text(d, buf, n);
  end_dispatch(d);
}

void input_pointer_move(Document* d, float x, float y, std::int32_t modifiers) {
  if (!d) return;
  begin_dispatch(d);
  d->pointer_inside = 1;
  d->last_pointer_x = x;
  d->last_pointer_y = y;
  Node* under = element_at_point(d, x, y);
  // Hover changes before mousemove fires, so its handlers see the new state.
  hover(d, under);
  if (!d->destroyed) fire_pointer_event(EVENT_MOUSEMOVE, target_or_body(d, under), x, y, 0, modifiers);
  end_dispatch(d);
}

void input_pointer_button(Document* d, std::int32_t button, bool down, float x, float y, std::int32_t modifiers,
                          bool double_click) {
  if (!d) return;
  begin_dispatch(d);
  d->last_pointer_x = x;
  d->last_pointer_y = y;
  Node* under = target_or_body(d, element_at_point(d, x, y));
  if (down) {
    d->pressed = under;
    d->pressed_button = static_cast<std::uint32_t>(button);
    // Taken from the press because the release reads it: the second click of a pair fires dblclick
    // in place of click.
    d->press_was_double = double_click ? 1 : 0;
    set_state(under, STATE_ACTIVE, true, true);
    const bool prevented = fire_pointer_event(EVENT_MOUSEDOWN, under, x, y, button, modifiers);
    if (!prevented && !d->destroyed && button <= 2) {
      // Focus goes to the nearest focusable ancestor. If there is none, f ends as null and the
      // press clears the focus; a prevented mousedown leaves it alone.
      Node* f = under;
      while (f && !is_focusable(d, f)) f = f->parent;
      move_focus(d, f);
    }
  } else {
    Node* pressed = d->pressed;
    d->pressed = nullptr;
    // The pointer may have moved since the press, so the active state is taken off the pressed
    // node, not the one under the pointer. A click needs both to be the same.
    if (pressed) set_state(pressed, STATE_ACTIVE, false, true);
    fire_pointer_event(EVENT_MOUSEUP, under, x, y, button, modifiers);
    if (!d->destroyed && pressed == under && button == 0) {
      fire_pointer_event(d->press_was_double ? EVENT_DBLCLICK : EVENT_CLICK, under, x, y, button, modifiers);
    }
    if (!d->destroyed && button == 2) {
      const bool prevented = fire_pointer_event(EVENT_CONTEXTMENU, under, x, y, button, modifiers);
      // The menu is asked for only inside the focused text control. The request waits in the
      // document until take_context_menu_request collects it.
      if (!prevented && is_text_control(d->focused) && is_ancestor_or_self(d->focused, under)) {
        d->context_menu = ContextMenuRequest{1, d->focused, x, y};
      }
    }
  }
  end_dispatch(d);
}

void input_wheel(Document* d, float x, float y, float notches, std::int32_t modifiers) {
  if (!d || notches == 0) return;
  begin_dispatch(d);
  Node* under = target_or_body(d, element_at_point(d, x, y));
  Event e{};
  e.type = EVENT_WHEEL;
  e.target = under;
  e.payload.pointer = PointerPayload{x, y, 0, notches, modifiers};
  const bool prevented = dispatch_event(&e);
  if (!prevented && !d->destroyed) {
    // Positive notches scroll up: 1 notch gives dy = -48.
    const float dy = -notches * WHEEL_STEP_PX;
    if (Node* s = wheel_target(under, 0, dy)) {
      scroll_to(s, s->scroll_x, s->scroll_y + dy);
      fire_simple_event(EVENT_SCROLL, s);
    }
  }
  end_dispatch(d);
}

void input_pointer_leave(Document* d) {
  if (!d) return;
  begin_dispatch(d);
  d->pointer_inside = 0;
  hover(d, nullptr);
  end_dispatch(d);
}

void input_composition_update(Document* d, const char* text, std::size_t length, std::size_t) {
  if (!d || !is_text_control(d->focused)) return;
  begin_dispatch(d);
  std::string& p = preedits()[d];
  // Empty text means no composition was running, so this update also fires the start event. The
  // new text is stored first, so handlers can already read it through composition_text.
  const bool starting = p.empty();
  p.assign(text, length);
  if (starting) fire_simple_event(EVENT_COMPOSITIONSTART, d->focused);
  if (!d->destroyed && d->focused) fire_text_event(EVENT_COMPOSITIONUPDATE, d->focused, text, length);
  if (!d->destroyed && d->focused) node_invalidate(d->focused, DIRTY_PAINT);
  end_dispatch(d);
}

void input_composition_commit(Document* d, const char* text, std::size_t length) {
  if (!d) return;
  begin_dispatch(d);
  // Dropped before the text is inserted, so an input handler no longer sees the preedit beside the
  // committed text.
  preedits().erase(d);
  insert_text(d, text, length);
  if (!d->destroyed && d->focused) fire_text_event(EVENT_COMPOSITIONEND, d->focused, text, length);
  end_dispatch(d);
}

void input_composition_cancel(Document* d) {
  if (!d) return;
  // Without a stored composition there is nothing to end, and no event fires.
  const bool had = preedits().erase(d) > 0;
  if (!had || !d->focused) return;
  begin_dispatch(d);
  fire_text_event(EVENT_COMPOSITIONEND, d->focused, "", 0);
  end_dispatch(d);
}

void forget_document_input(const Document* d) { preedits().erase(d); }

const char* composition_text(const Document* d, std::size_t* length) {
  const auto it = preedits().find(d);
  if (it == preedits().end()) {
    *length = 0;
    return "";
  }
  *length = it->second.size();
  // Points into the map entry, so it holds only until the next composition update, commit, cancel
  // or focus change.
  return it->second.c_str();
}

void input_edit_command(Document* d, std::int32_t command) {
  if (!d) return;
  begin_dispatch(d);
  switch (command) {
    case EDIT_CUT: copy_value(d, true); break;
    case EDIT_COPY: copy_value(d, false); break;
    case EDIT_PASTE: paste(d); break;
    case EDIT_DELETE:
      // Clears the whole value, where Backspace takes one code point.
      if (is_text_control(d->focused)) set_value(d->focused, {});
      break;
    default: break;
  }
  end_dispatch(d);
}

bool focus_is_editable(const Document* d) { return d && is_text_control(d->focused); }

bool focus_caret_rect(const Document* d, float* x, float* y, float* width, float* height) {
  if (!focus_is_editable(d)) return false;
  // The caret stands at the right edge of the control's box and is as tall as the box: x 10 and
  // width 200 put it at 210.
  const tui_rect r = tui_element_rect(d->focused);
  *x = r.x + r.width;
  *y = r.y;
  *width = 1;
  *height = r.height;
  return true;
}

void set_view_focused(Document* d, bool focused) {
  if (!d) return;
  d->view_unfocused = focused ? 0 : 1;
  if (d->focused) node_invalidate(d->focused, DIRTY_PAINT);
}

std::uint8_t cursor_at_pointer(const Document* d) {
  // Uses the node found by the last pointer move; there is no new hit test.
  const Node* n = d ? d->hovered : nullptr;
  return n && n->computed_style ? n->computed_style->paint.cursor : static_cast<std::uint8_t>(KW_AUTO);
}

bool take_context_menu_request(Document* d, EditMenuRequest* out) {
  if (!d || d->context_menu.kind == 0) return false;
  Node* f = d->context_menu.element;
  const bool has_text = is_text_control(f) && !value_of(f).empty();
  out->x = d->context_menu.x;
  out->y = d->context_menu.y;
  // Paste and Select All are offered whatever the control holds, giving 0x50; a control with text
  // adds Cut, Copy and Delete, giving 0x7C.
  out->enabled = (1u << EDIT_PASTE) | (1u << EDIT_SELECT_ALL);
  if (has_text) out->enabled |= (1u << EDIT_CUT) | (1u << EDIT_COPY) | (1u << EDIT_DELETE);
  // Resetting the request makes it one-shot: a second call returns false and leaves out untouched.
  d->context_menu = ContextMenuRequest{};
  return true;
}

}  // namespace tui
