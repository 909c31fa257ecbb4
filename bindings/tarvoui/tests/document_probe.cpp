/*
 * Clearing and testing use the same two flags, one on the host and one on its document; keep both
 * functions in step.
 */
#include "document_probe.hpp"

#include "events/event.hpp"
#include "host/host.hpp"

namespace probe {

void fire_click(tui_node* target) { tui::fire_pointer_event(tui::EVENT_CLICK, target, 1, 1, 0, 0); }

void mark_clean(tui_host* host) {
  host->dirty = 0;
  host->document->needs_restyle_or_relayout = 0;
}

bool is_clean(tui_host* host) { return host->dirty == 0 && host->document->needs_restyle_or_relayout == 0; }

}  // namespace probe
