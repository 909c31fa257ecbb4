// Keyboard focus: which elements take it, moving it (with the start and end of text editing),
// and the Tab order.
#pragma once

#include "dom/document.hpp"

namespace tui {

// a with "href", button, input, select, textarea, or any element with "tabindex"; nothing on
// its ancestor chain disabled.
bool focusable(const Node* element);
// Focusable, laid out, and a "tabindex" that does not begin with "-".
bool tabbable(const Node* element);
void set_focus(Document* document, Node* element);
// The next (or previous) tabbable element in document order after `from`, wrapping once.
Node* next_tabbable(Document* document, Node* from, bool backwards);
// Sets or clears a state flag on the element and, when asked, on its element ancestors,
// restyling what changed.
void set_state_flag(Node* element, std::uint16_t flag, bool on, bool with_ancestors);

}  // namespace tui
