#include "host/frame_steps.hpp"

#include <cstdlib>
#include <cstring>

#include "api/error.hpp"
#include "core/memory.hpp"
#include "dom/dom.hpp"
#include "layout/layout.hpp"

namespace tui {

void host_layout(Document* d, float width, float height) { document_layout(d, width, height, &d->measurer); }

void build_display_list(Document*, display_list* out) { out->count = 0; }

int display_list_diff(const display_list* previous, const display_list* current, tui_rect* damage,
                      tui_rect** item_bounds) {
  *item_bounds = nullptr;
  *damage = tui_rect{0, 0, 0, 0};
  if (current->count) {
    *item_bounds = static_cast<tui_rect*>(mem_alloc(sizeof(tui_rect) * current->count));
    if (!*item_bounds) return 0;
    for (std::uint32_t i = 0; i < current->count; ++i) (*item_bounds)[i] = current->items[i].bounds;
  }
  const bool same = previous->count == current->count &&
                    (current->count == 0 ||
                     std::memcmp(previous->items, current->items, sizeof(display_item) * current->count) == 0);
  return same ? 1 : 0;
}

bool has_computed_style(const Node* element) { return element && element->computed_style; }

void request_missing_images(Document*) {}


}  // namespace tui
