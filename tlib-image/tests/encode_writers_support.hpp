// Helpers shared by the writer tests: generated buffers, profiles, and outside tools as oracles.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "image_test_support.hpp"
#include "qv/test_support.hpp"
#include "writers.hpp"

namespace tlib::image::test {

namespace fs = std::filesystem;

struct Rgba {
  std::uint8_t r, g, b, a;
};

inline RgbaBuffer make_buffer(std::uint32_t w, std::uint32_t h,
                              const std::function<Rgba(std::uint32_t, std::uint32_t)>& at) {
  // Adapts a callback with named channels to the four-byte array, in R, G, B, A order, that
  // buffer_of works with.
  return testing::buffer_of(w, h, [&at](std::uint32_t x, std::uint32_t y) {
    const Rgba p = at(x, y);
    return std::array<std::uint8_t, 4>{p.r, p.g, p.b, p.a};
  });
}

inline RgbaBuffer solid(std::uint32_t w, std::uint32_t h, Rgba c) {
  return make_buffer(w, h, [c](std::uint32_t, std::uint32_t) { return c; });
}

// Colourful, opaque: every pixel differs from its neighbours.
inline RgbaBuffer colour_ramp(std::uint32_t w, std::uint32_t h) {
  return make_buffer(w, h, [](std::uint32_t x, std::uint32_t y) {
    // The casts wrap modulo 256: at x = 40, y = 0 red is 280 - 256 = 24. A step right still
    // changes red by 7 and a step down by 1.
    return Rgba{std::uint8_t(x * 7 + y), std::uint8_t(y * 5 + x * 3), std::uint8_t((x ^ y) * 11), 255};
  });
}

inline RgbaBuffer grey_ramp(std::uint32_t w, std::uint32_t h, std::uint8_t alpha = 255) {
  return make_buffer(w, h, [alpha](std::uint32_t x, std::uint32_t y) {
    // Wraps modulo 256 as well, so x = 20, y = 0 gives 260 - 256 = 4. Equal channels make the
    // pixel grey at any alpha.
    const auto v = std::uint8_t(x * 13 + y * 3);
    return Rgba{v, v, v, alpha};
  });
}

// A profile-shaped blob of the given size and colour space: a header readers accept, then filler.
inline Bytes fake_icc(std::size_t size, const char (&space)[5]) {
  // The size must be at least 132, because the tag count written last fills bytes 128 to 131. The
  // array type of `space` demands exactly four characters plus the terminator.
  Bytes p(size);
  for (std::size_t i = 0; i < size; ++i) p[i] = std::uint8_t(i * 31 + 7);
  // ICC header numbers are big-endian, so the high byte goes first.
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    p[at] = std::uint8_t(v >> 24), p[at + 1] = std::uint8_t(v >> 16), p[at + 2] = std::uint8_t(v >> 8),
    p[at + 3] = std::uint8_t(v);
  };
  auto put4 = [&](std::size_t at, const char* s) {
    for (int i = 0; i < 4; ++i) p[at + i] = std::uint8_t(s[i]);
  };
  // The header opens with the profile's own length, which has to agree with the size of the blob.
  put32(0, std::uint32_t(size));
  put4(4, "none");
  put32(8, 0x02100000);
  put4(12, "mntr");
  // The colour space field at offset 16 is what tells an "RGB " blob from a "CMYK" one.
  put4(16, space);
  put4(20, "XYZ ");
  for (std::size_t i = 24; i < 36; ++i) p[i] = 0;
  put4(36, "acsp");
  for (std::size_t i = 40; i < 128; ++i) p[i] = 0;
  put32(128, 0);  // no tags
  return p;
}

inline Bytes system_profile(const char* name) { return qv::test::read_bytes(fs::path("/usr/share/color/icc") / name); }

inline fs::path save(const qv::test::TempDir& dir, const std::string& name, const Bytes& bytes) {
  const fs::path p = dir / name;
  qv::test::write_bytes(p, bytes);
  return p;
}

using testing::magick_rgba;
using testing::must_run;

// For failure messages; independent of the library's own formatting.
inline std::string describe(const ImageError& e) {
  return "tag " + std::to_string(int(e.tag)) + " " + e.message + " " + std::to_string(e.width) + "x" +
         std::to_string(e.height);
}

template <class T>
std::string describe(const ImageResult<T>& r) {
  return r ? std::string("ok") : describe(r.error());
}

// Parsing stops at the first character that is no digit, so " 42 px" gives 42. from_chars leaves
// the value alone on failure, so text without a number gives -1.
inline std::int64_t to_int(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\n')) s.remove_prefix(1);
  std::int64_t v = -1;
  std::from_chars(s.data(), s.data() + s.size(), v);
  return v;
}

// The caller must make sure that four bytes exist from `at` on. The bytes 1A 02 00 00 give 0x21A,
// which is 538.
inline std::uint32_t le32(const Bytes& b, std::size_t at) {
  return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
         std::uint32_t(b[at + 3]) << 24;
}
inline std::uint16_t le16(const Bytes& b, std::size_t at) { return std::uint16_t(b[at] | b[at + 1] << 8); }

}  // namespace tlib::image::test
