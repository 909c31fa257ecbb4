// Sun raster reader: 1-bit, 8-bit with or without a colour map, 24/32-bit, raw or run-length.
#include <string>

#include "decode_pcx_sun_viff.hpp"

namespace tlib::image {

namespace {

// Turns a Sun raster file into an RGBA canvas. The header's big-endian words give the size, depth
// and colour map; the pixel data is then either viewed in place or expanded by unpack_rle. Either
// way the row loop gets exactly stride * height bytes and needs no further bounds checks.
constexpr std::uint64_t SUN_HEADER = 32;
constexpr std::uint32_t TYPE_RLE = 2, TYPE_RGB = 3;

// 0x80 0x00 is a literal 0x80; 0x80 n v repeats v n+1 times; missing bytes count as zero.
Bytes unpack_rle(ByteView in, std::uint64_t needed) {
  Bytes out;
  out.reserve(needed);
  std::uint64_t i = 0;
  while (out.size() < needed && i < in.size()) {
    const std::uint8_t b = in[i++];
    if (b != 0x80) {
      out.push_back(b);
      continue;
    }
    if (i >= in.size()) {  // a final lone 0x80 is a run of one zero
      out.push_back(0);
      break;
    }
    const std::uint8_t n = in[i++];
    if (n == 0) {
      out.push_back(0x80);
      continue;
    }
    const std::uint8_t v = i < in.size() ? in[i] : 0;
    ++i;
    // The run is cut so that out never passes needed: with 10 bytes wanted and 8 written, n = 4
    // adds 2 values instead of 5.
    out.insert(out.end(), std::min<std::uint64_t>(std::uint64_t{n} + 1, needed - out.size()), v);
  }
  // Run-length data that ends early is padded with zeros and still decodes, while short raw data
  // is refused in decode_sun_raster.
  out.resize(needed, 0);
  return out;
}

}  // namespace

ImageResult<DecodedImage> decode_sun_raster(ByteView f, const DecodeOptions& options) {
  if (f.size() < SUN_HEADER) return std::unexpected(ImageError::decoding("RAS 머리"));
  const std::uint64_t width = *read_u32(f, 4, true), height = *read_u32(f, 8, true);
  const std::uint32_t depth = *read_u32(f, 12, true), type = *read_u32(f, 20, true);
  const std::uint32_t map_type = *read_u32(f, 24, true);
  const std::uint64_t map_length = *read_u32(f, 28, true);
  if ((depth != 1 && depth != 8 && depth != 24 && depth != 32) || map_type > 1 || type > 3) {
    return std::unexpected(ImageError::unsupported("RAS " + std::to_string(depth) + "비트 형식 " + std::to_string(type) + " 맵 " + std::to_string(map_type)));
  }
  // The canvas arrives with alpha 255, so depths below 32 write colour only.
  auto canvas = new_rgba_canvas(width, height, options.max_pixels, options.max_side);
  if (!canvas) return std::unexpected(canvas.error());
  if (SUN_HEADER + map_length > f.size()) return std::unexpected(ImageError::decoding("RAS 맵"));
  const ByteView map = f.subspan(SUN_HEADER, map_length);
  const ByteView after_map = f.subspan(SUN_HEADER + map_length);

  // Sides are limited to max_side, so these products stay far below 2^64.
  const std::uint64_t stride = (width * depth + 15) / 16 * 2;
  // The stride includes padding to 16 bits: three 24-bit pixels take (72 + 15) / 16 * 2 = 10
  // bytes, not 9.
  const std::uint64_t needed = stride * height;
  Bytes unpacked;
  ByteView data;
  if (type == TYPE_RLE) {
    try {
      unpacked = unpack_rle(after_map, needed);
    } catch (const std::bad_alloc&) {
      return std::unexpected(ImageError::decoding("out of memory"));
    }
    data = unpacked;
  } else {
    if (after_map.size() < needed) return std::unexpected(ImageError::decoding("RAS 픽셀"));
    data = after_map.first(needed);
  }

  const bool rgb_order = type == TYPE_RGB;
  // The map holds three planes, first one channel for all entries, then the next: 768 bytes give
  // 256 entries, and index 5 reads map[5], map[261] and map[517].
  const std::uint64_t entries = map_length / 3;
  bool any_alpha = false;
  Bytes& px = *canvas;
  for (std::uint64_t y = 0; y < height; ++y) {
    const std::uint8_t* row = data.data() + y * stride;
    std::uint8_t* out = px.data() + y * width * 4;
    for (std::uint64_t x = 0; x < width; ++x, out += 4) {
      switch (depth) {
        case 1: {
          // A set bit is black and the highest bit is the leftmost pixel: x = 10 reads bit 5 of
          // row[1].
          const std::uint8_t v = (row[x / 8] >> (7 - x % 8)) & 1 ? 0 : 255;
          out[0] = out[1] = out[2] = v;
          break;
        }
        case 8: {
          const std::uint8_t i = row[x];
          // An index past the end of the map falls back to grey instead of reading beyond it.
          if (map_type == 1 && i < entries) {
            out[0] = map[i], out[1] = map[entries + i], out[2] = map[2 * entries + i];
          } else {
            out[0] = out[1] = out[2] = i;
          }
          break;
        }
        default: {
          const std::uint8_t* s = row + x * (depth / 8);
          if (depth == 32) {
            // The extra byte comes before the colours, so stepping over it lets 24 and 32 bits
            // share the lines below.
            out[3] = *s++;
            any_alpha = any_alpha || out[3] != 0;
          }
          out[0] = rgb_order ? s[0] : s[2];
          out[1] = s[1];
          out[2] = rgb_order ? s[2] : s[0];
        }
      }
    }
  }
  // When the extra byte is zero in every pixel it is taken as padding; otherwise the whole image
  // would come out transparent.
  if (depth == 32 && !any_alpha) {
    for (std::size_t i = 3; i < px.size(); i += 4) px[i] = 255;
  }
  return own_reader_result(std::move(px), width, height, ImageKind::SunRaster);
}

}  // namespace tlib::image
