// The nodes the cascade generates inside elements: ::marker, ::before and ::after.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dom/document.hpp"

namespace tui {

// Marker text of a list-style type for an ordinal, at most 31 bytes, NUL-terminated (out
// holds 32 bytes); empty for types without a marker.
std::size_t marker_text(std::uint8_t type, long ordinal, char* out);
// Creates, refreshes or removes an element's generated nodes after its style changed;
// false when a style could not be computed.
bool update_generated_nodes(Document* document, Node* element, bool no_transitions);

}  // namespace tui
