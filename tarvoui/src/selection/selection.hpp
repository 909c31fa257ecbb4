// The document text selection outside text controls: an anchor and a focus (a text node and a
// byte offset into its layout text each), pointer positions mapped to text positions, the
// selected bytes of each text node for painting, and the selected text for copying.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dom/document.hpp"

namespace tui {

void selection_clear(Document* document);
int selection_start(Document* document, float x, float y);
int selection_extend(Document* document, float x, float y);
void selection_drag(Document* document, float x, float y);
void selection_end_drag(Document* document);
int text_selection_range(Document* document, const Node* text, std::uint32_t* start, std::uint32_t* end);
bool selection_is_empty(const Document* document);
// Owned by the document until the next call; null when nothing is selected.
const char* selected_text(Document* document, std::size_t* length);
int copy_selection(Document* document);
int point_on_selectable_text(const Node* element, float x, float y);
// -1 when a comes first (or is b's ancestor), 1 when after (or a descendant), 0 when the same.
int document_order(const Node* a, const Node* b);
// Whether the point lies inside the selected bytes.
bool point_in_selection(Document* document, float x, float y);

}  // namespace tui
