// Matching a node against a sheet through a hash of selector keys.
#pragma once

#include <cstdint>

#include "css/style_sheet.hpp"
#include "dom/document.hpp"
#include "style/cascade.hpp"

namespace tui {

// Appends the sheet's rules that match the node to out (count in and out, at most
// MAX_MATCHED_RULES). keys_of is the element whose id, classes and tag select the candidate lists.
void collect_matches(Document* document, StyleSheet& sheet, std::uint32_t origin, const Node* node,
                     const Node* keys_of, MatchedRule* out, std::uint32_t& count);
// Whether a selector of the sheet depends on an element's place among its siblings or on its
// children (true when that cannot be known).
bool sheet_tells_siblings_apart(StyleSheet& sheet);
// Whether all of a rule's declarations are normal ones of the last pass (no custom property,
// font size, direction or !important); false when unknown.
bool rule_is_plain(const StyleSheet& sheet, const CssRule* rule);
// Stable: by origin, then specificity, then order.
void sort_matches(MatchedRule* rules, std::uint32_t count);

}  // namespace tui
