// Character references of the HTML dialect: numeric ones and six named ones.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tui {

// Appends bytes; false when memory runs out.
using ByteSink = bool (*)(void* sink, const char* bytes, std::size_t length);

// Copies text to the sink with every valid reference replaced by its UTF-8 bytes.
bool decode_character_data(const char* text, std::size_t length, ByteSink sink, void* sink_data);

}  // namespace tui
