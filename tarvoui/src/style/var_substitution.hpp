// var() references replaced by custom-property text, and deep copies of parsed values.
#pragma once

#include <cstddef>

#include "memory/arena.hpp"
#include "css/values.hpp"
#include "style/cascade.hpp"

namespace tui {

inline constexpr int MAX_VAR_DEPTH = 8;

// Substitutes every var() of the text into the document's var buffer (NUL-terminated).
// Null on an unknown name without fallback, a malformed reference, depth over 8 or a result
// longer than VAR_BUFFER_LIMIT; length receives the byte count.
const char* substitute_var(Document* document, const ComputedStyle* style, const char* text, std::size_t length,
                           std::size_t& out_length);
// Copies the arrays a parsed value points to into the arena; false when it is exhausted.
bool copy_value_arrays(Arena* arena, CssValue& value);

}  // namespace tui
