// Form controls: their shown text with its clip, and the glyphs of checked checkboxes and
// radios and of selects.
#include <cmath>

#include "dom/tags.hpp"
#include "paint/builder.hpp"

namespace tui {
namespace {

// Turns the laid-out text and the state of a form control into display items. The text path
// narrows the clip to the content box where the control needs it, then emits the selection, the
// runs and the caret in that order, and puts builder->clip back. The glyph path works from the box
// size and the style alone: check mark and chevron are pairs of joined segments, a radio dot is
// one fully rounded square. Both take the corner of the control's border box and append to the
// builder's list.
constexpr std::uint32_t PLACEHOLDER_COLOUR = 0xFF9CA3AFu;
constexpr float SELECT_ARROW_ROOM = 20;

// A segment as a rotated rectangle with round ends.
void segment(PaintBuilder* builder, float x0, float y0, float x1, float y1, float thickness, std::uint32_t colour) {
  const float dx = x1 - x0;
  const float dy = y1 - y0;
  const float L = std::sqrt(dx * dx + dy * dy);
  // Stops the divisions below for a zero length; the negated test also catches NaN.
  if (!(L > 0)) return;
  const float a = dx / L;
  const float bb = dy / L;
  DisplayItem* push = emit(builder, DL_PUSH_TRANSFORM);
  if (!push) return;
  // Rotation about (x0, y0), which stays in place. From (0, 0) to (3, 4), L is 5, a is 0.6 and bb
  // is 0.8, so the point (5, 0) lands on (3, 4).
  const float m[6] = {a, bb, -bb, a, x0 - a * x0 + bb * y0, y0 - bb * x0 - a * y0};
  for (int i = 0; i < 6; ++i) push->transform.m[i] = m[i];
  if (DisplayItem* it = emit(builder, DL_RECT)) {
    // Half a thickness is added beyond both ends, which centres the round caps on the end points
    // and lets two segments that share a point join smoothly.
    it->rect.bounds = ItemBounds{x0 - thickness / 2, y0 - thickness / 2, L + thickness, thickness};
    it->rect.colour = colour;
    for (float& r : it->rect.radii) r = thickness / 2;
  }
  emit(builder, DL_POP_TRANSFORM);
}

bool is_text_input(const Node* node) { return node->tag_id == TAG_INPUT && node->control_kind == CONTROL_TEXT; }

}  // namespace

void paint_control_text(PaintBuilder* builder, const Node* element, float x, float y) {
  const ComputedStyle* s = element->computed_style;
  const LayoutBox* box = element->layout_box;
  // A placeholder colour of 0 counts as unset.
  const std::uint32_t colour =
      box->placeholder ? (s->paint.placeholder_color ? s->paint.placeholder_color : PLACEHOLDER_COLOUR) : s->paint.color;
  const bool select = element->tag_id == TAG_SELECT;
  const bool overflow_clip = s->paint.overflow_clip && s->layout.overflow != KW_VISIBLE && s->layout.overflow != 0;
  const bool clips = select || is_text_input(element) || overflow_clip;
  float saved[4] = {builder->clip[0], builder->clip[1], builder->clip[2], builder->clip[3]};
  if (clips) {
    float cx = x + box->border[3] + box->padding[3];
    const float cy = y + box->border[0] + box->padding[0];
    float cw = std::fmax(0.0f, box->width - box_h(box));
    const float ch = std::fmax(0.0f, box->height - box_v(box));
    if (select) {
      // The arrow is on the left in right-to-left text. With content from 10 to 110, text is
      // clipped to 30..110 there and to 10..90 otherwise.
      if (s->layout.direction == KW_RTL) cx += SELECT_ARROW_ROOM;
      cw = std::fmax(0.0f, cw - SELECT_ARROW_ROOM);
    }
    const float none[4] = {0, 0, 0, 0};
    push_clip(builder, cx, cy, cw, ch, none);
    // Narrows the rectangle culled() tests, so that runs far outside the control emit nothing.
    intersect_clip(builder, cx, cy, cw, ch);
  }
  paint_control_selection(builder, element, x, y);
  for (std::uint32_t i = 0; i < box->run_count && !builder->failed; ++i) {
    const LayoutRun& r = box->runs[i];
    // Added in 64 bits, since a 32-bit sum could wrap and let a run past the end of the text
    // through.
    if (static_cast<std::uint64_t>(r.start) + r.length > box->text_length) continue;
    emit_text_run(builder, s, box->text, r, x, y, colour);
  }
  paint_control_caret(builder, element, x, y);
  if (clips) {
    pop_clip(builder);
    for (int i = 0; i < 4; ++i) builder->clip[i] = saved[i];
  }
}

void paint_control_glyphs(PaintBuilder* builder, const Node* element, float x, float y) {
  const ComputedStyle* s = element->computed_style;
  const LayoutBox* box = element->layout_box;
  const float sz = std::fmin(box->width, box->height);
  const bool checked = (element->state & STATE_CHECKED) != 0;
  if ((element->control_kind == CONTROL_CHECKBOX || element->control_kind == CONTROL_RADIO) && checked) {
    const std::uint32_t accent = s->paint.accent_color;
    std::uint32_t mark = s->paint.color;
    if ((accent >> 24) != 0) {
      float radii[4];
      corner_radii(s, box->width, box->height, radii);
      if (DisplayItem* it = emit(builder, DL_RECT)) {
        it->rect.bounds = ItemBounds{x, y, box->width, box->height};
        it->rect.colour = accent;
        for (int i = 0; i < 4; ++i) it->rect.radii[i] = radii[i];
      }
      // Perceived brightness from 0 to 1: yellow gives 0.886 and a black mark, pure blue 0.114 and
      // a white one.
      const float lum = (0.299f * static_cast<float>((accent >> 16) & 0xFF) +
                         0.587f * static_cast<float>((accent >> 8) & 0xFF) + 0.114f * static_cast<float>(accent & 0xFF)) /
                        255.0f;
      mark = lum > 0.6f ? 0xFF000000u : 0xFFFFFFFFu;
    }
    if (element->control_kind == CONTROL_CHECKBOX) {
      // A box of 16 gives 2.24; below about 10.7 the minimum of 1.5 applies.
      const float t = std::fmax(1.5f, 0.14f * sz);
      segment(builder, x + 0.24f * sz, y + 0.52f * sz, x + 0.43f * sz, y + 0.72f * sz, t, mark);
      segment(builder, x + 0.43f * sz, y + 0.72f * sz, x + 0.78f * sz, y + 0.30f * sz, t, mark);
    } else {
      const float dot = ((accent >> 24) != 0 ? 0.4f : 0.5f) * sz;
      if (DisplayItem* it = emit(builder, DL_RECT)) {
        it->rect.bounds = ItemBounds{x + (box->width - dot) / 2, y + (box->height - dot) / 2, dot, dot};
        it->rect.colour = mark;
        for (float& r : it->rect.radii) r = dot / 2;
      }
    }
    return;
  }
  if (element->tag_id != TAG_SELECT) return;
  const bool rtl = s->layout.direction == KW_RTL;
  // The chevron's centre, 10 units inside the border, falls within the room kept clear of text.
  const float cx = rtl ? x + box->border[3] + 10 : x + box->width - box->border[1] - 10;
  const float cy = y + box->height / 2;
  segment(builder, cx - 4, cy - 2.5f, cx, cy + 2.5f, 1.2f, s->paint.color);
  segment(builder, cx, cy + 2.5f, cx + 4, cy - 2.5f, 1.2f, s->paint.color);
}

}  // namespace tui
