// Undo and redo stacks of value snapshots, at most MAX_SNAPSHOTS each.
#pragma once

#include "edit_state/edit_state.hpp"

namespace tui {

// The oldest entry goes when the stack is full; false when memory runs out.
bool push_snapshot(EditStack* stack, const char* text, std::uint32_t length, std::uint32_t caret,
                   std::uint32_t anchor);
// Hands the newest entry over (its text becomes the caller's); false when empty.
bool pop_snapshot(EditStack* stack, EditSnapshot* out);

}  // namespace tui
