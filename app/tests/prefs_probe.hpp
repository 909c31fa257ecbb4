// What the preferences tests need of TarvoUI beyond its C interface: firing the events a user's
// input would fire, without a window system in the loop.
#pragma once

#include <cstdint>

#include "tarvoui/tarvoui.h"

namespace prefs_probe {

void fire_change(tui_node* target);
void fire_input(tui_node* target);
void fire_click(tui_node* target);
void fire_key_down(tui_node* target, std::int32_t key_code);

}  // namespace prefs_probe
