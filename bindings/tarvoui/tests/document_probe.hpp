// What the binding tests need of TarvoUI beyond its C interface: firing an event without a
// window, and the flags that say whether a change invalidated anything.
#pragma once

#include "tarvoui/tarvoui.h"

namespace probe {

void fire_click(tui_node* target);
// Forgets pending invalidation, so a test sees only what its own calls mark.
void mark_clean(tui_host* host);
bool is_clean(tui_host* host);

}  // namespace probe
