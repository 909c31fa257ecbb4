// LZW coding of TIFF strips (compression 5) and the horizontal predictor that precedes it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tlib_image/image.hpp"

namespace tlib::image {

// Replaces each sample after the first pixel of every row by its difference, modulo 256, from the
// same sample of the pixel to its left. Works in place on rows of row_bytes bytes.
void tiff_horizontal_difference(std::uint8_t* rows, std::size_t row_count, std::size_t row_bytes,
                                std::size_t samples_per_pixel);

// Appends one strip, LZW-coded the way TIFF readers expect: a clear code first, codes of 9 to 12
// bits written most significant bit first, the width raised one code early, an end code last.
void tiff_lzw_encode(const std::uint8_t* data, std::size_t size, Bytes& out);

}  // namespace tlib::image
