// Selections and the caret in the display list: the document selection behind text runs, and
// a text control's selection, composition underline and caret.
#include <cmath>
#include <cstring>

#include "edit_state/edit_state.hpp"
#include "editing/editing.hpp"
#include "paint/builder.hpp"
#include "selection/selection.hpp"

namespace tui {
namespace {

constexpr std::uint32_t DEFAULT_SELECTION = 0x663390FFu;
constexpr float UNDERLINE_RISE = 2;

float measure(PaintBuilder* builder, const ComputedStyle* style, const char* text, std::uint32_t length) {
  // An empty prefix has no width, so a mark starting at the run's first byte needs no call to the
  // measurer.
  if (length == 0) return 0;
  FontDesc font;
  std::memset(&font, 0, sizeof font);
  style_font(style, &font);
  const TextMeasurer& m = builder->document->measurer;
  const float w = m.measure ? m.measure(m.user_data, &builder->document->atoms, &font, text, length) : 0.0f;
  // A missing measurer or a non-finite result counts as width 0, which keeps NaN and infinity out
  // of the item bounds computed from it.
  return std::isfinite(w) ? w : 0;
}

void rect_item(PaintBuilder* builder, float x, float y, float width, float height, std::uint32_t colour) {
  DisplayItem* it = emit(builder, DL_RECT);
  if (!it) return;
  it->rect.bounds = ItemBounds{x, y, width, height};
  it->rect.colour = colour;
}

}  // namespace

// Intersects the byte range with one run. A run over bytes 10 to 15 and a selection 12 to 20 give
// lo 12 and hi 15; a run the range doesn't touch gives false and leaves left and width unwritten.
bool run_selection_span(PaintBuilder* builder, const ComputedStyle* style, const char* text, const LayoutRun& run,
                        std::uint32_t start, std::uint32_t end, float* left, float* width) {
  const std::uint32_t lo = run.start > start ? run.start : start;
  const std::uint32_t hi = run.start + run.length < end ? run.start + run.length : end;
  if (lo >= hi) return false;
  // Both ends are measured as prefixes from the run's start, and the span is their difference. In
  // a right-to-left run the prefix grows leftwards from the right edge, so the longer one, b,
  // gives the left side: x 10, width 50, a 10 and b 30 put the span at 30 with width 20.
  const float a = measure(builder, style, text + run.start, lo - run.start);
  const float b = measure(builder, style, text + run.start, hi - run.start);
  *left = run.rtl ? run.x + run.width - b : run.x + a;
  *width = b - a;
  return true;
}

void paint_range_marks(PaintBuilder* builder, const ComputedStyle* style, const char* text, const LayoutRun* runs,
                       std::uint32_t run_count, std::uint32_t start, std::uint32_t end, float x, float y,
                       std::uint32_t colour, bool underline) {
  if (start >= end) return;
  // Ends early once the builder has failed, as further items would be lost anyway.
  for (std::uint32_t i = 0; i < run_count && !builder->failed; ++i) {
    float left = 0;
    float width = 0;
    if (!run_selection_span(builder, style, text, runs[i], start, end, &left, &width)) continue;
    const LayoutRun& r = runs[i];
    if (underline) {
      rect_item(builder, x + left, y + r.y + r.line_height - UNDERLINE_RISE - 1, width, 1, colour);
    } else {
      rect_item(builder, x + left, y + r.y, width, r.line_height, colour);
    }
  }
}

std::uint32_t document_selection_colour(const ComputedStyle* style) {
  // Zero stands for "not set", so a style can't ask for colour 0 here.
  return style->paint.selection_background ? style->paint.selection_background : DEFAULT_SELECTION;
}

void paint_control_selection(PaintBuilder* builder, const Node* element, float x, float y) {
  auto* control = const_cast<Node*>(element);
  const Document* d = builder->document;
  const ComputedStyle* s = element->computed_style;
  const LayoutBox* box = element->layout_box;
  if (!element->edit || !is_text_control(element) || box->placeholder) return;
  std::uint32_t colour = 0;
  // With focus the selection takes the default colour; without it, the selection shows only if the
  // style sets an inactive colour.
  if (d->focused == element) {
    colour = DEFAULT_SELECTION;
  } else if (s->paint.inactive_selection_background) {
    colour = s->paint.inactive_selection_background;
  }
  if (!colour) return;
  std::uint32_t start = 0, end = 0, caret = 0, composition_start = 0, composition_end = 0;
  input_display_selection(control, &start, &end, &caret, &composition_start, &composition_end);
  paint_range_marks(builder, s, box->text, box->runs, box->run_count, start, end, x, y, colour, false);
}

void paint_control_caret(PaintBuilder* builder, const Node* element, float x, float y) {
  auto* control = const_cast<Node*>(element);
  const Document* d = builder->document;
  if (d->focused != element || !element->edit || !is_text_control(element) || !is_enabled(element)) return;
  const ComputedStyle* s = element->computed_style;
  const LayoutBox* box = element->layout_box;
  std::uint32_t start = 0, end = 0, caret = 0, composition_start = 0, composition_end = 0;
  input_display_selection(control, &start, &end, &caret, &composition_start, &composition_end);
  if (!box->placeholder) {
    // Without a composition the range is empty and this adds nothing.
    paint_range_marks(builder, s, box->text, box->runs, box->run_count, composition_start, composition_end, x, y,
                      s->paint.color, true);
  }
  tui_rect r{};
  if (!input_caret_rect(control, &r)) return;
  // The caret rectangle is in viewport coordinates, while painting uses the element's own x and y.
  // Subtracting the element's viewport corner leaves the offset inside it: caret 130, element 100
  // and paint x 20 give 50.
  const tui_rect at = node_viewport_rect(element);
  const bool shown = d->caret_visible && !d->view_unfocused;
  const std::uint32_t colour = s->paint.caret_color_set ? s->paint.caret_color : s->paint.color;
  // A caret in its hidden phase is still emitted, with colour 0, so blinking changes one item's
  // colour and not the number of items.
  rect_item(builder, x + (r.x - at.x), y + (r.y - at.y), r.width, r.height, shown ? colour : 0);
}

}  // namespace tui
