// PNG row filtering over a band of rows, straight from the encoder's RGBA or palette indices.
#pragma once

#include <cstdint>

#include "writers.hpp"

namespace tlib::image {

enum class PngRowForm : std::uint8_t { Indices, Grey, GreyAlpha, Rgb, Rgba };

// The image as the filter reads it: RGBA pixels for every form but Indices, which reads one
// index byte a pixel.
struct PngRows {
  const std::uint8_t* data = nullptr;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  PngRowForm form = PngRowForm::Rgba;
};

std::size_t png_bytes_per_pixel(PngRowForm form);
inline std::size_t png_row_bytes(const PngRows& rows) { return std::size_t{rows.width} * png_bytes_per_pixel(rows.form); }

// Filters rows [first, first + count) into `out`, each row its filter type byte and then the
// filtered bytes. `filters` is a set of libpng's PNG_FILTER_* bits; among them each row takes
// the one whose bytes, read as signed, have the smallest sum of magnitudes.
void filter_png_rows(const PngRows& rows, std::uint32_t first, std::uint32_t count, int filters, std::uint8_t* out);

}  // namespace tlib::image
