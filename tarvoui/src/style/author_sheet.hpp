// Installing the document's author style sheet.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dom/document.hpp"

namespace tui {

// Discards the previous author sheet and parses the text into a new one, registering its
// @font-face families. 0, or 5 with "css: out of memory" (what was parsed stays installed).
std::int32_t load_author_css(Document* document, const char* text, std::size_t length);

// Whether a media condition of the author sheet answers differently at the two viewport sizes.
bool media_queries_changed(const Document* document, float old_width, float old_height, float width,
                           float height);

}  // namespace tui
