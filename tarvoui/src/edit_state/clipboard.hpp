// The document's clipboard: the host's read and write callbacks, or the document's own copy of
// the last written text when the host installed none.
#pragma once

#include <cstddef>

#include "dom/document.hpp"

namespace tui {

void clipboard_write(Document* document, const char* text, std::size_t length);
// A heap text the caller frees with mem_free, or null (also for an empty clipboard).
char* clipboard_read(Document* document, std::size_t* length);

}  // namespace tui
