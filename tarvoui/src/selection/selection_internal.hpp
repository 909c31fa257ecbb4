// What the selection files share.
#pragma once

#include "selection/selection.hpp"

namespace tui {

struct SelectionEnds {
  Node* start;
  std::uint32_t start_offset;
  Node* end;
  std::uint32_t end_offset;
};

bool is_selectable(const Node* element);
// The two ends in document order; false without a selection or when it is empty.
bool ordered_ends(const Document* document, SelectionEnds* out);

}  // namespace tui
