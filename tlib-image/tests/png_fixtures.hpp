// Hand-assembled PNG files for cases no tool writes: huge declared sizes and APNG frames.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tlib_image/image.hpp"

namespace tlib::image::testing {

// Most significant byte first, the order PNG uses for its integers: 0x0102 appends 0, 0, 1, 2.
inline void put_be32(Bytes& out, std::uint32_t v) {
  out.insert(out.end(), {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)});
}

// The length field counts the data alone, while the CRC covers type and data, so `start` is taken
// after the length is written. `type` must point to at least four characters.
inline void png_chunk(Bytes& out, const char* type, const Bytes& data) {
  put_be32(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  put_be32(out, static_cast<std::uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

inline Bytes png_signature() { return {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}; }

// The three zeros at the end are the compression, filter and interlace methods, so the image is
// not interlaced. The fields come to 13 bytes.
inline Bytes ihdr(std::uint32_t w, std::uint32_t h, std::uint8_t depth, std::uint8_t colour_type) {
  Bytes d;
  put_be32(d, w);
  put_be32(d, h);
  d.insert(d.end(), {depth, colour_type, 0, 0, 0});
  return d;
}

// Deflates `rows` identical rows of `row_bytes` zero bytes (filter byte included) in a stream,
// so a huge image costs only its compressed size.
inline Bytes deflate_zero_rows(std::uint64_t rows, std::size_t row_bytes) {
  z_stream z{};
  deflateInit(&z, 9);
  Bytes out, in(row_bytes, 0);
  std::uint8_t buf[1 << 16];
  // One turn more than there are rows: the last one feeds no input and only finishes the stream,
  // so zero rows still give a complete stream.
  for (std::uint64_t r = 0; r <= rows; ++r) {
    const bool last = r == rows;
    z.next_in = in.data();
    z.avail_in = last ? 0 : static_cast<uInt>(row_bytes);
    // A completely filled buffer may mean more output is waiting, so deflate is called again until
    // it leaves room.
    do {
      z.next_out = buf;
      z.avail_out = sizeof buf;
      deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
      out.insert(out.end(), buf, buf + (sizeof buf - z.avail_out));
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  return out;
}

// A grey 8-bit still whose pixels all share one value.
inline Bytes flat_grey_idat(std::uint32_t w, std::uint32_t h, std::uint8_t value) {
  Bytes raw;
  // Each row starts with filter byte 0 (none): 3 x 2 pixels of value 7 become 0 7 7 7 0 7 7 7.
  for (std::uint32_t y = 0; y < h; ++y) {
    raw.push_back(0);
    raw.insert(raw.end(), w, value);
  }
  // Room for the worst case; compress then stores the real length in `len`, and the resize cuts
  // the rest off.
  uLongf len = compressBound(static_cast<uLong>(raw.size()));
  Bytes out(len);
  compress(out.data(), &len, raw.data(), static_cast<uLong>(raw.size()));
  out.resize(len);
  return out;
}

// APNG of flat grey frames; the default image is frame 0.
inline Bytes apng(std::uint32_t w, std::uint32_t h, const std::vector<std::uint8_t>& frame_values,
                  bool corrupt_second = false) {
  Bytes png = png_signature();
  png_chunk(png, "IHDR", ihdr(w, h, 8, 0));
  Bytes actl;
  put_be32(actl, static_cast<std::uint32_t>(frame_values.size()));
  // Zero plays means the animation repeats without end.
  put_be32(actl, 0);
  png_chunk(png, "acTL", actl);
  // fcTL and fdAT chunks share one sequence, and IDAT takes no number. Three frames give fcTL 0,
  // fcTL 1, fdAT 2, fcTL 3, fdAT 4.
  std::uint32_t seq = 0;
  for (std::size_t i = 0; i < frame_values.size(); ++i) {
    Bytes fctl;
    put_be32(fctl, seq++);
    put_be32(fctl, w);
    put_be32(fctl, h);
    put_be32(fctl, 0);
    put_be32(fctl, 0);
    // A delay of 1/10 second, then dispose and blend operations 0.
    fctl.insert(fctl.end(), {0, 1, 0, 10, 0, 0});
    png_chunk(png, "fcTL", fctl);
    Bytes data = flat_grey_idat(w, h, frame_values[i]);
    if (i == 0) {
      png_chunk(png, "IDAT", data);
    } else {
      // Applies to every frame after the first. The chunk's CRC is computed later over the damaged
      // bytes, so the chunk stays well formed and only its compressed data is broken.
      if (corrupt_second) data.resize(data.size() / 2), data.back() ^= 0x55;
      Bytes fdat;
      put_be32(fdat, seq++);
      fdat.insert(fdat.end(), data.begin(), data.end());
      png_chunk(png, "fdAT", fdat);
    }
  }
  png_chunk(png, "IEND", {});
  return png;
}

}  // namespace tlib::image::testing
