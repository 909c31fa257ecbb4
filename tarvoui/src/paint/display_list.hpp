// The display list the host keeps per frame. Items are plain values so the host can keep a
// faithful copy of the last painted list in a reused buffer.
#pragma once

#include <cstdint>
#include <type_traits>

#include "tarvoui/tarvoui.h"

namespace tui {

struct display_item {
  std::uint32_t kind;
  tui_rect bounds;  // view coordinates, the area the item paints
};
static_assert(std::is_trivially_copyable_v<display_item>);

struct display_list {
  display_item* items;
  std::uint32_t count;
  std::uint32_t capacity;
};

void display_list_free(display_list* list);

}  // namespace tui
