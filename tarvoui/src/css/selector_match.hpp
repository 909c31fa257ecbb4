#pragma once
// Whether elements match compiled selectors, and the two tree queries.
#include <cstddef>
#include <cstdint>

#include "css/selector.hpp"
#include "dom/document.hpp"

namespace tui {

struct StyleSheet;

bool match_compound(const Selector& compound, const Node* element);
// The same without the compound's :not() and :has() parts (the :has() invalidation walk).
bool match_compound_without_not_has(const Selector& compound, const Node* element);
bool match_complex(const ComplexSelector& complex, const Node* node);

// First element in document order matching the selector list, or null; errors as the
// C interface reports them ("query_selector: ...").
Node* query_selector(Document* document, const char* text, size_t length);
// Writes the first `capacity` matches in document order and returns the number of all matches.
uint64_t query_selector_all(Document* document, const char* text, size_t length, Node** out,
                            uint64_t capacity);

// Hooks for the document: the author sheet's :has() compounds against an element, and the
// sheet's lifetime as a heap object.
bool author_has_compound_matches(const tui_document* document, const tui_node* element);
StyleSheet* style_sheet_create(AtomTable* atoms);
void style_sheet_destroy(StyleSheet* sheet);

}  // namespace tui
