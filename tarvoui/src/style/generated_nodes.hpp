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
bool update_generated_nodes(Document* document, Node* element, bool no_transitions, bool sheets_blind);

// Style prediction shared with the restyle: two elements whose matching cannot differ.
bool same_inputs(const Document* document, const Node* a, const Node* b);
// No selector of the document's sheets depends on an element's siblings or children.
bool sheets_blind_to_siblings(Document* document);

}  // namespace tui
