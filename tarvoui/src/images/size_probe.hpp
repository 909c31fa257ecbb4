// Reads the pixel size from the header of the common raster formats without decoding.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tui {

// Non-zero for a PNG, GIF, JPEG or BMP header with a non-zero size.
int builtin_size_probe(void* user_data, const unsigned char* bytes, std::size_t length, std::uint32_t* width,
                       std::uint32_t* height);

}  // namespace tui
