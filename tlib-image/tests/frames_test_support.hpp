// A hand-assembled animated PNG: the still PNGs' IHDR and IDAT become frames of one file.
#pragma once

#include <string>
#include <vector>

#include "png_fixtures.hpp"
#include "tlib_image/image.hpp"

namespace tlib::image::testing {

struct ApngFrameSpec {
  Bytes png;  // a still PNG of the frame's size, same colour type and depth as the first
  std::uint32_t x = 0, y = 0;
  std::uint16_t delay_num = 1, delay_den = 10;
  std::uint8_t dispose = 0, blend = 0;
};

inline std::uint32_t be32(const Bytes& b, std::size_t at) {
  return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 | std::uint32_t(b[at + 2]) << 8 | b[at + 3];
}

// Payload of the first chunk of a type, or of all IDAT chunks joined.
inline Bytes chunk_data(const Bytes& png, const std::string& type) {
  Bytes out;
  for (std::size_t off = 8; off + 12 <= png.size();) {
    const std::uint32_t len = be32(png, off);
    const std::string t(png.begin() + std::ptrdiff_t(off) + 4, png.begin() + std::ptrdiff_t(off) + 8);
    if (t == type) {
      out.insert(out.end(), png.begin() + std::ptrdiff_t(off) + 8, png.begin() + std::ptrdiff_t(off) + 8 + len);
      if (type != "IDAT") break;
    }
    off += 12 + len;
  }
  return out;
}

inline Bytes make_apng(const std::vector<ApngFrameSpec>& frames, std::uint32_t plays = 0) {
  Bytes out = png_signature();
  png_chunk(out, "IHDR", chunk_data(frames[0].png, "IHDR"));
  Bytes actl;
  put_be32(actl, std::uint32_t(frames.size()));
  put_be32(actl, plays);
  png_chunk(out, "acTL", actl);
  std::uint32_t seq = 0;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const auto& f = frames[i];
    const Bytes ihdr = chunk_data(f.png, "IHDR");
    Bytes fctl;
    put_be32(fctl, seq++);
    fctl.insert(fctl.end(), ihdr.begin(), ihdr.begin() + 8);
    put_be32(fctl, f.x);
    put_be32(fctl, f.y);
    fctl.push_back(std::uint8_t(f.delay_num >> 8)), fctl.push_back(std::uint8_t(f.delay_num));
    fctl.push_back(std::uint8_t(f.delay_den >> 8)), fctl.push_back(std::uint8_t(f.delay_den));
    fctl.push_back(f.dispose), fctl.push_back(f.blend);
    png_chunk(out, "fcTL", fctl);
    const Bytes idat = chunk_data(f.png, "IDAT");
    if (i == 0) {
      png_chunk(out, "IDAT", idat);
    } else {
      Bytes fdat;
      put_be32(fdat, seq++);
      fdat.insert(fdat.end(), idat.begin(), idat.end());
      png_chunk(out, "fdAT", fdat);
    }
  }
  png_chunk(out, "IEND", {});
  return out;
}

}  // namespace tlib::image::testing
