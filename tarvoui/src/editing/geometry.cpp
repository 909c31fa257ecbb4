// The caret in the laid-out control text: its rectangle, positions under a point, and moves
// by character in visual order, by visual line and up or down. The runs of a control's box
// index its shown text (bullets for passwords, the composition at the caret).
#include <cmath>

#include "dom/dom.hpp"
#include "editing/internal.hpp"
#include "layout/layout.hpp"
#include "text/utf8.hpp"

namespace tui {
namespace {

constexpr float SAME_LINE_TOLERANCE = 0.5f;

struct ControlText {
  Node* control;
  const LayoutBox* box;
  TextView value;
  TextView shown;
  std::uint32_t run_count;  // 0 when the value shows no runs (empty, a placeholder, no layout)
  tui_rect rect;
  FontDesc font;
};

bool laid_out(Node* control, ControlText* t) {
  Document* document = control->document;
  document_layout(document, document->viewport_width, document->viewport_height, &document->measurer);
  const LayoutBox* b = control->layout_box;
  if (!b || !control->computed_style) return false;
  t->control = control;
  t->box = b;
  t->value = control_value(control);
  t->shown = b->text && !b->placeholder ? TextView{b->text, b->text_length} : TextView{"", 0};
  t->run_count = b->text && !b->placeholder ? b->run_count : 0;
  t->rect = node_viewport_rect(control);
  t->font = FontDesc{};
  style_font(control->computed_style, &t->font);
  return true;
}

float measure(const ControlText& t, const char* text, std::uint32_t length) {
  if (length == 0) return 0;
  const TextMeasurer& m = t.control->document->measurer;
  const float w = m.measure(m.user_data, &t.control->document->atoms, &t.font, text, length);
  return std::isfinite(w) ? w : 0;
}

float x_in_run(const ControlText& t, const LayoutRun& r, std::uint32_t shown_offset) {
  const std::uint32_t into = shown_offset < r.start ? 0 : (shown_offset - r.start > r.length ? r.length : shown_offset - r.start);
  const float advance = measure(t, t.shown.text + r.start, into);
  return r.rtl ? r.x + r.width - advance : r.x + advance;
}

bool contains(const LayoutRun& r, std::uint32_t offset) { return offset >= r.start && offset <= r.start + r.length; }

// The run that holds the caret: the remembered one when it still does, else the first.
std::int32_t run_at(const ControlText& t, std::uint32_t shown_offset) {
  const EditState* state = t.control->edit;
  if (state && state->preferred_fragment > 0 && static_cast<std::uint32_t>(state->preferred_fragment) <= t.run_count &&
      state->preferred_offset == shown_offset && contains(t.box->runs[state->preferred_fragment - 1], shown_offset)) {
    return state->preferred_fragment - 1;
  }
  std::int32_t ending = -1;
  for (std::uint32_t i = 0; i < t.run_count; ++i) {
    const LayoutRun& r = t.box->runs[i];
    if (shown_offset >= r.start && shown_offset < r.start + r.length) return static_cast<std::int32_t>(i);
    if (shown_offset == r.start + r.length && ending < 0) ending = static_cast<std::int32_t>(i);
  }
  if (ending >= 0) return ending;
  // Between runs (a line feed): the first run that starts after the offset.
  for (std::uint32_t i = 0; i < t.run_count; ++i) {
    if (t.box->runs[i].start >= shown_offset) return static_cast<std::int32_t>(i);
  }
  return t.run_count ? static_cast<std::int32_t>(t.run_count - 1) : -1;
}

bool same_line(const LayoutRun& a, const LayoutRun& b) { return std::fabs(a.y - b.y) < SAME_LINE_TOLERANCE; }

bool rtl_control(const Node* control) {
  return control->computed_style && control->computed_style->layout.direction == KW_RTL;
}

// Where the caret stands in an empty control: the content start, one line high.
void empty_caret(const ControlText& t, float* x, float* y, float* height) {
  const LayoutBox* b = t.box;
  const float line = used_line_height(t.control->computed_style);
  *x = rtl_control(t.control) ? b->width - b->border[1] - b->padding[1] : b->border[3] + b->padding[3];
  *y = b->border[0] + b->padding[0];
  if (!is_textarea(t.control)) *y += max_of(0.0f, (b->height - box_v(b) - line) / 2);
  *height = line;
}

std::uint32_t shown_caret(Node* control, TextView value, std::uint32_t caret) {
  return value_to_display(control, value, caret);
}

std::uint32_t step_shown(const ControlText& t, std::uint32_t offset, bool forward) {
  return forward ? next_char(t.shown, offset) : previous_char(t.shown, offset);
}

void remember(Node* control, std::int32_t run, std::uint32_t shown_offset) {
  if (EditState* state = edit_state(control)) {
    state->preferred_fragment = run + 1;
    state->preferred_offset = shown_offset;
  }
}

// The shown offset nearest to a local x inside a run.
std::uint32_t offset_in_run(const ControlText& t, const LayoutRun& r, float x) {
  const float from_edge = r.rtl ? r.x + r.width - x : x - r.x;
  if (from_edge <= 0) return r.start;
  std::uint32_t previous = r.start;
  float previous_width = 0;
  for (std::uint32_t k = r.start; k < r.start + r.length;) {
    const std::uint32_t next = next_char(TextView{t.shown.text, r.start + r.length}, k);
    const float w = measure(t, t.shown.text + r.start, next - r.start);
    if (w >= from_edge) return from_edge - previous_width < w - from_edge ? previous : next;
    previous = next;
    previous_width = w;
    k = next;
  }
  return r.start + r.length;
}

// The run nearest to a local point: its line first, then its horizontal distance.
std::int32_t run_near(const ControlText& t, float x, float y) {
  std::int32_t best = -1;
  float best_score = 0;
  for (std::uint32_t i = 0; i < t.run_count; ++i) {
    const LayoutRun& r = t.box->runs[i];
    const float dy = y < r.y ? r.y - y : (y >= r.y + r.line_height ? y - (r.y + r.line_height) : 0);
    const float dx = x < r.x ? r.x - x : (x > r.x + r.width ? x - (r.x + r.width) : 0);
    const float score = dy * 1000 + dx;
    if (best < 0 || score < best_score) {
      best = static_cast<std::int32_t>(i);
      best_score = score;
    }
  }
  return best;
}

std::uint32_t logical_line_edge(TextView v, std::uint32_t caret, bool end) {
  if (end) {
    while (caret < v.length && v.text[caret] != '\n') ++caret;
    return caret;
  }
  while (caret > 0 && v.text[caret - 1] != '\n') --caret;
  return caret;
}

}  // namespace

bool caret_in_rtl_fragment(Node* control, std::uint32_t caret) {
  ControlText t;
  if (!laid_out(control, &t) || t.run_count == 0) return rtl_control(control);
  const std::int32_t run = run_at(t, shown_caret(control, t.value, caret));
  return run >= 0 && t.box->runs[run].rtl;
}

std::uint32_t visual_step(Node* control, std::uint32_t caret, bool right) {
  ControlText t;
  const TextView value = control_value(control);
  if (!laid_out(control, &t) || t.run_count == 0) {
    const bool forward = right != rtl_control(control);
    return forward ? next_char(value, caret) : previous_char(value, caret);
  }
  const std::uint32_t shown = shown_caret(control, t.value, caret);
  const std::int32_t i = run_at(t, shown);
  const LayoutRun& r = t.box->runs[i];
  const bool forward = right != (r.rtl != 0);
  const bool at_edge = forward ? shown >= r.start + r.length : shown <= r.start;
  if (!at_edge) {
    const std::uint32_t to = step_shown(t, shown, forward);
    remember(control, i, to);
    return display_to_value(control, t.value, to);
  }
  // Into the nearest run of the same line on that side, at its near edge.
  std::int32_t next = -1;
  for (std::uint32_t k = 0; k < t.run_count; ++k) {
    const LayoutRun& o = t.box->runs[k];
    if (static_cast<std::int32_t>(k) == i || !same_line(o, r)) continue;
    const bool beyond = right ? o.x >= r.x + r.width - SAME_LINE_TOLERANCE : o.x + o.width <= r.x + SAME_LINE_TOLERANCE;
    if (!beyond) continue;
    if (next < 0 || (right ? o.x < t.box->runs[next].x : o.x > t.box->runs[next].x)) next = static_cast<std::int32_t>(k);
  }
  if (next >= 0) {
    const LayoutRun& o = t.box->runs[next];
    const bool enters_at_start = right != (o.rtl != 0);
    std::uint32_t to = enters_at_start ? o.start : o.start + o.length;
    // Adjacent runs share the boundary offset: the move then goes one character in.
    if (to == shown && o.length > 0) to = step_shown(t, to, enters_at_start);
    remember(control, next, to);
    return display_to_value(control, t.value, to);
  }
  if (!is_textarea(control)) return caret;
  const bool paragraph_forward = right != rtl_control(control);
  return paragraph_forward ? next_char(value, caret) : previous_char(value, caret);
}

std::uint32_t line_edge(Node* control, std::uint32_t caret, bool end) {
  ControlText t;
  const TextView value = control_value(control);
  if (!laid_out(control, &t) || t.run_count == 0) return logical_line_edge(value, caret, end);
  const std::int32_t i = run_at(t, shown_caret(control, t.value, caret));
  const LayoutRun& r = t.box->runs[i];
  std::uint32_t lo = r.start;
  std::uint32_t hi = r.start + r.length;
  for (std::uint32_t k = 0; k < t.run_count; ++k) {
    const LayoutRun& o = t.box->runs[k];
    if (!same_line(o, r)) continue;
    if (o.start < lo) lo = o.start;
    if (o.start + o.length > hi) hi = o.start + o.length;
  }
  if (!end) return display_to_value(control, t.value, lo);
  // A wrapped line ends before its trailing space.
  if (hi > lo && hi < t.shown.length && t.shown.text[hi] != '\n' && t.shown.text[hi - 1] == ' ') --hi;
  return display_to_value(control, t.value, hi);
}

std::uint32_t vertical_step(Node* control, std::uint32_t caret, int direction) {
  ControlText t;
  const TextView value = control_value(control);
  if (!laid_out(control, &t) || t.run_count == 0) {
    // Without a layout: the same column of the neighbouring logical line.
    const std::uint32_t start = logical_line_edge(value, caret, false);
    const std::uint32_t column = caret - start;
    if (direction < 0) {
      if (start == 0) return 0;
      const std::uint32_t above = logical_line_edge(value, start - 1, false);
      return above + (column < start - 1 - above ? column : start - 1 - above);
    }
    const std::uint32_t end = logical_line_edge(value, caret, true);
    if (end >= value.length) return value.length;
    const std::uint32_t below_end = logical_line_edge(value, end + 1, true);
    return end + 1 + (column < below_end - end - 1 ? column : below_end - end - 1);
  }
  const std::uint32_t shown = shown_caret(control, t.value, caret);
  const LayoutRun& r = t.box->runs[run_at(t, shown)];
  const float x = x_in_run(t, r, shown);
  // The nearest line above or below.
  const LayoutRun* target = nullptr;
  for (std::uint32_t k = 0; k < t.run_count; ++k) {
    const LayoutRun& o = t.box->runs[k];
    const bool side = direction < 0 ? o.y < r.y - SAME_LINE_TOLERANCE : o.y > r.y + SAME_LINE_TOLERANCE;
    if (side && (!target || (direction < 0 ? o.y > target->y : o.y < target->y))) target = &o;
  }
  if (!target) return direction < 0 ? 0 : value.length;
  const std::int32_t near = run_near(t, x, target->y + target->line_height / 2);
  return display_to_value(control, t.value, offset_in_run(t, t.box->runs[near], x));
}

std::uint32_t offset_at_point(Node* control, float x, float y) {
  ControlText t;
  const TextView value = control_value(control);
  if (!laid_out(control, &t)) return value.length;
  if (t.run_count == 0) return 0;
  const float lx = x - t.rect.x;
  const float ly = y - t.rect.y;
  const std::int32_t i = run_near(t, lx, ly);
  return display_to_value(control, t.value, offset_in_run(t, t.box->runs[i], lx));
}

bool input_caret_rect(Node* control, tui_rect* out) {
  ControlText t;
  if (!laid_out(control, &t)) return false;
  const EditState* state = control->edit;
  std::uint32_t shown = shown_caret(control, t.value, state ? state->caret : 0);
  if (state && state->composing) shown += static_cast<std::uint32_t>(state->composition_cursor);
  float x = 0;
  float y = 0;
  float height = 0;
  if (t.run_count == 0) {
    empty_caret(t, &x, &y, &height);
  } else {
    const LayoutRun& r = t.box->runs[run_at(t, shown)];
    x = x_in_run(t, r, shown);
    y = r.y;
    height = r.line_height;
  }
  const float width = control->document->caret_width > 0 ? control->document->caret_width : 1;
  *out = tui_rect{t.rect.x + x, t.rect.y + y, width, height};
  return true;
}

}  // namespace tui
