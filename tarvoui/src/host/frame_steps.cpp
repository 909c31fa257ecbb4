/*
 * Runs layout with the document's own measurer, and tells whether an element has a computed style,
 * null counting as no.
 */
#include "host/frame_steps.hpp"

#include <cstdlib>
#include <cstring>

#include "api/error.hpp"
#include "memory/memory.hpp"
#include "dom/dom.hpp"
#include "layout/layout.hpp"

namespace tui {

void host_layout(Document* d, float width, float height) { document_layout(d, width, height, &d->measurer); }

bool has_computed_style(const Node* element) { return element && element->computed_style; }


}  // namespace tui
