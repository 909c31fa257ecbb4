// Helpers for the decoder and PNG-writer tests: buffers, fixtures made by outside tools, oracles.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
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

// 37 x 23 (odd sizes catch row padding), a colourful bilinear ramp; with `alpha`, a soft alpha
// ramp from left to right as well (PNG32), else opaque (PNG24).
inline fs::path make_ramp_png(const qv::test::TempDir& dir, bool alpha) {
  const fs::path src = dir / (alpha ? "srca.png" : "src.png");
  std::vector<std::string> argv = {"convert", "-size", "37x23", "xc:", "-sparse-color", "bilinear",
                                   "0,0 red 36,0 yellow 0,22 blue 36,22 lime"};
  if (alpha) {
    argv.insert(argv.end(), {"(", "-size", "37x23", "gradient:white-black", "-rotate", "90", "-resize", "37x23!", ")",
                             "-alpha", "off", "-compose", "CopyOpacity", "-composite"});
  }
  argv.push_back((alpha ? "PNG32:" : "PNG24:") + src.string());
  must_run(argv);
  return src;
}

// Largest channel difference, counting only samples whose value in `b` is at least `from`;
// 256 when the sizes differ.
inline int max_difference(const Bytes& a, const Bytes& b, int from = 0) {
  if (a.size() != b.size()) return 256;
  int worst = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (b[i] >= from) worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
  }
  return worst;
}

// The file decoded from memory with the default options.
inline ImageResult<DecodedImage> decode_file(const fs::path& p) {
  return decode_bytes(qv::test::read_bytes(p), DecodeOptions{});
}

// Fully transparent pixels may carry any colour; compare them as alpha only.
inline void clear_transparent(Bytes& rgba) {
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
    if (rgba[i + 3] == 0) rgba[i] = rgba[i + 1] = rgba[i + 2] = 0;
  }
}

inline double psnr(const Bytes& a, const Bytes& b) { return qv::test::psnr_rgb(a, b); }

inline std::string describe(const ImageError& e) { return e.to_string(); }

template <class T>
std::string describe(const ImageResult<T>& r) {
  return r ? std::string("ok") : r.error().to_string();
}

}  // namespace tlib::image::testing
