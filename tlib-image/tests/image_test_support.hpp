// Helpers for the decoder and PNG-writer tests: buffers, fixtures made by outside tools, oracles.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "qv/test_support.hpp"
#include "tlib_image/image.hpp"

namespace tlib::image::testing {

namespace fs = std::filesystem;

inline RgbaBuffer buffer_of(std::uint32_t w, std::uint32_t h,
                            const std::function<std::array<std::uint8_t, 4>(std::uint32_t, std::uint32_t)>& at) {
  RgbaBuffer b;
  b.width = w;
  b.height = h;
  b.pixels.resize(std::size_t{w} * h * 4);
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      const auto p = at(x, y);
      std::copy(p.begin(), p.end(), b.pixels.begin() + (std::size_t{y} * w + x) * 4);
    }
  }
  return b;
}

// Runs a tool that must succeed and returns its standard output.
inline std::string must_run(const std::vector<std::string>& argv) {
  const auto r = qv::test::run(argv);
  EXPECT_TRUE(r.ok()) << argv[0] << " failed: " << r.err;
  return r.out;
}

// ImageMagick's reading of a file as 8-bit RGBA.
inline Bytes magick_rgba(const fs::path& file, const std::vector<std::string>& ops = {}) {
  std::vector<std::string> argv = {"convert", file.string()};
  argv.insert(argv.end(), ops.begin(), ops.end());
  argv.insert(argv.end(), {"-depth", "8", "rgba:-"});
  const std::string out = must_run(argv);
  return Bytes(out.begin(), out.end());
}

inline std::string magick_size(const fs::path& file) {
  return must_run({"identify", "-format", "%wx%h", file.string() + "[0]"});
}

inline double psnr(const Bytes& a, const Bytes& b) { return qv::test::psnr_rgb(a, b); }

inline std::string describe(const ImageError& e) { return e.to_string(); }

template <class T>
std::string describe(const ImageResult<T>& r) {
  return r ? std::string("ok") : r.error().to_string();
}

}  // namespace tlib::image::testing
