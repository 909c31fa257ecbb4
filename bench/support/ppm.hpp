// Generated pixels written as a binary PPM, the input the command-line encoders read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "tlib_image/image.hpp"

namespace qv_bench {

inline void write_ppm(const std::filesystem::path& path, const tlib::image::RgbaBuffer& b) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << b.width << ' ' << b.height << "\n255\n";
  std::vector<char> row(std::size_t{b.width} * 3);
  for (std::uint32_t y = 0; y < b.height; ++y) {
    for (std::uint32_t x = 0; x < b.width; ++x) {
      for (int c = 0; c < 3; ++c) row[x * 3 + c] = char(b.pixels[(std::size_t{y} * b.width + x) * 4 + c]);
    }
    out.write(row.data(), std::streamsize(row.size()));
  }
}

}  // namespace qv_bench
