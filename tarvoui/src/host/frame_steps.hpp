// The frame stages the host calls that belong to other parts of the library. Until those
// stages exist these keep a frame consistent: nothing animates and layout consumes the dirty
// flags. The display list and its damage come from paint/display_list.hpp.
#pragma once

#include <cstdint>

#include "dom/document.hpp"
#include "paint/display_list.hpp"

namespace tui {

// Restyle, then advance transitions and keyframes; > 0 while animations run.
int animations_tick(Document* document, double now_ms);
// Lays the document out at the given logical size.
void host_layout(Document* document, float width, float height);
// The node's laid-out rectangle in view coordinates; zero while it has no layout box.
tui_rect node_viewport_rect(const Node* node);
// An element's computed background colour (0xAARRGGBB), 0 while it has no computed style.
std::uint32_t computed_background(const Node* element);
bool has_computed_style(const Node* element);

}  // namespace tui
