// The HTML fragment parser: small and forgiving. It never closes elements implicitly, fixes
// no tables and knows six named character references; malformed markup becomes text or is
// skipped, never an error.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dom/document.hpp"

namespace tui {

// Replaces the document's content; 0, or 5 with "html: out of memory" (the partial tree stays).
std::int32_t html(Document* document, const char* text, std::size_t length);

}  // namespace tui
