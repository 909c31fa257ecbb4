// A hand-assembled animated PNG: the still PNGs' IHDR and IDAT become frames of one file.
#pragma once

#include <zlib.h>

#include <string>
#include <vector>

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

inline void put_be32(Bytes& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(v >> (24 - 8 * i)));
}

inline void chunk(Bytes& out, const std::string& type, const Bytes& data) {
  put_be32(out, std::uint32_t(data.size()));
  Bytes body(type.begin(), type.end());
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  put_be32(out, std::uint32_t(crc32(0, body.data(), uInt(body.size()))));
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
  Bytes out = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  chunk(out, "IHDR", chunk_data(frames[0].png, "IHDR"));
  Bytes actl;
  put_be32(actl, std::uint32_t(frames.size()));
  put_be32(actl, plays);
  chunk(out, "acTL", actl);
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
    chunk(out, "fcTL", fctl);
    const Bytes idat = chunk_data(f.png, "IDAT");
    if (i == 0) {
      chunk(out, "IDAT", idat);
    } else {
      Bytes fdat;
      put_be32(fdat, seq++);
      fdat.insert(fdat.end(), idat.begin(), idat.end());
      chunk(out, "fdAT", fdat);
    }
  }
  chunk(out, "IEND", {});
  return out;
}

}  // namespace tlib::image::testing
