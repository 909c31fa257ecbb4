// C entry points over dom/document_state: argument checks and reports; the work stays in dom/.
#include "dom/dom.hpp"
#include "events/event.hpp"
#include "host/host.hpp"
#include "input/input.hpp"
#include "layout/layout.hpp"
#include "style/animations.hpp"
#include "style/computed_style.hpp"

using namespace tui;

extern "C" {

// A query that may lay out the whole document: pending style or layout work is finished first, at
// the current viewport size, so the rectangle reflects earlier changes. A null node gives an empty
// rectangle.
tui_rect tui_element_rect(tui_node* node) {
  if (!node) return tui_rect{0, 0, 0, 0};
  Document* d = node->document;
  if (d->needs_restyle_or_relayout) host_layout(d, d->viewport_width, d->viewport_height);
  return node_viewport_rect(node);
}

void tui_set_media_preferences(tui_document* document, int dark, int coarse) {
  if (!document) return;
  const std::uint8_t d = dark ? 1 : 0;
  const std::uint8_t c = coarse ? 1 : 0;
  // Both flags were reduced to 0 or 1, so passing 5 after 1 counts as no change and skips the
  // restyle.
  if (document->prefers_dark == d && document->coarse_pointer == c) return;
  document->prefers_dark = d;
  document->coarse_pointer = c;
  if (document->html) node_invalidate(document->html, DIRTY_STYLE);
}

// Any non-zero value counts as active.
void tui_set_window_active(tui_document* document, int active) { set_window_active(document, active != 0); }

}  // extern "C"
