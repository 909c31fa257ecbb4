// Truncated and bit-flipped copies of a fixture: every reader must return an error or a
// well-formed image, never crash or read out of bounds (the test build runs under ASan).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tlib_image/image.hpp"

namespace tlib::image::testing {

inline void expect_well_formed(const ImageResult<DecodedImage>& r, const std::string& what) {
  if (!r) return;
  EXPECT_EQ(r->pixels.size(), std::uint64_t{r->width} * r->height * 4) << what;
}

// hint: the kind to decode as (0xFF detects, as the engine would for most kinds).
// truncation_fails: whether every cut copy must be an error (formats that tolerate short data say false).
inline void sweep_damaged(const Bytes& good, std::uint8_t hint, bool truncation_fails, const std::string& name) {
  SCOPED_TRACE(name);
  DecodeOptions o;
  o.format_hint = hint;
  o.max_pixels = 1u << 22;  // flipped size fields must not turn the sweep into a memory test
  o.max_side = 8192;
  const std::size_t n = good.size();
  for (std::size_t cut : {std::size_t{0}, std::size_t{1}, n / 8, n / 4, n / 2, n * 3 / 4, n - 1}) {
    if (cut >= n) continue;
    Bytes b(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
    const auto r = decode_bytes(b, o);
    expect_well_formed(r, "cut at " + std::to_string(cut));
    if (truncation_fails) {
      EXPECT_FALSE(r.has_value()) << "cut at " << cut;
    }
  }
  // Flips spread over the file, denser in the first 128 bytes where the headers are.
  std::uint32_t seed = 0x9E3779B9u ^ static_cast<std::uint32_t>(n);
  for (int i = 0; i < 160; ++i) {
    seed = seed * 1664525u + 1013904223u;
    const std::size_t limit = i < 96 ? std::min<std::size_t>(n, 128) : n;
    const std::size_t at = (seed >> 8) % limit;
    Bytes b = good;
    b[at] ^= static_cast<std::uint8_t>(1u << (seed % 8));
    if (i % 5 == 0) b[at] = 0xFF;
    expect_well_formed(decode_bytes(b, o), "flip at " + std::to_string(at));
  }
}

}  // namespace tlib::image::testing
