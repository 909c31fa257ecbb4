// Matching a node against a sheet through a hash of selector keys.
#pragma once

#include <cstdint>

#include "css/style_sheet.hpp"
#include "dom/document.hpp"
#include "style/cascade.hpp"

namespace tui {

// Appends the sheet's rules that match the node to out (count in and out, at most
// MAX_MATCHED_RULES). keys_of is the element whose id, classes and tag select the candidate lists.
void collect_matches(Document* document, style_sheet& sheet, std::uint32_t origin, const Node* node,
                     const Node* keys_of, matched_rule* out, std::uint32_t& count);
// Stable: by origin, then specificity, then order.
void sort_matches(matched_rule* rules, std::uint32_t count);

}  // namespace tui
