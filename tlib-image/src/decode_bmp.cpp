// BMP reader: core and info headers V1-V5, 1/4/8-bit palettes, RLE4/RLE8, 16/24/32-bit with masks.
#include <bit>
#include <cstring>

#include "decode_internal.hpp"

namespace tlib::image {

namespace {

// Decodes a BMP into top-down RGBA. read_header validates the file and reduces its header variants
// to one BmpHeader, which the palette, run-length and plain row readers then rely on without
// checking the format again. decode_bmp checks the size, allocates the canvas and picks the
// reader. restore_bmp_alpha is a separate later pass that goes back to the file bytes, because
// 32-bit pixels without masks are first decoded as opaque.
constexpr std::uint32_t BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3, BI_ALPHABITFIELDS = 6;
constexpr std::uint32_t PROFILE_EMBEDDED = 0x4D424544;  // 'MBED'
constexpr std::size_t FILE_HEADER = 14;

ImageError bad(const char* why) { return ImageError::decoding(std::string("BMP: ") + why); }

// One colour mask split into its position and width; 0x03E0 gives shift 5 and 5 bits. A zero mask
// stands for a channel the file does not have.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  int bits = 0;

  static Channel of(std::uint32_t mask) {
    Channel c{mask, 0, 0};
    if (mask) {
      c.shift = std::countr_zero(mask);
      c.bits = std::popcount(mask);
    }
    return c;
  }
  std::uint8_t read(std::uint32_t px, std::uint8_t absent) const {
    if (!mask) return absent;
    const std::uint32_t v = (px & mask) >> shift;
    // Wide channels keep their top eight bits, narrower ones are scaled to 0..255 with rounding: a
    // 5-bit 16 becomes (16 * 255 + 15) / 31 = 132.
    if (bits >= 8) return static_cast<std::uint8_t>(v >> (bits - 8));
    const std::uint32_t max = (1u << bits) - 1;
    return static_cast<std::uint8_t>((v * 255 + max / 2) / max);
  }
};

struct BmpHeader {
  std::uint32_t header_size = 0;
  // Held in 64 bits so that negating the smallest 32-bit height cannot overflow.
  std::int64_t width = 0, height = 0;
  bool top_down = false;
  std::uint16_t bit_count = 0;
  std::uint32_t compression = BI_RGB;
  std::uint32_t colours_used = 0;
  std::uint64_t pixel_offset = 0;
  Channel r, g, b, a;
  std::uint64_t palette_offset = 0;
  std::uint32_t palette_entry = 4;
};

ImageResult<BmpHeader> read_header(ByteView f) {
  BmpHeader h;
  // The 26 bytes asked for here cover the last field of the core header, so the unchecked reads in
  // that branch hold; the larger header has its own size test.
  if (f.size() < FILE_HEADER + 12 || f[0] != 'B' || f[1] != 'M') return std::unexpected(bad("header"));
  h.pixel_offset = *read_u32(f, 10, false);
  h.header_size = *read_u32(f, 14, false);
  if (h.header_size == 12) {
    h.width = *read_u16(f, 18, false);
    h.height = std::int16_t(*read_u16(f, 20, false));
    h.bit_count = *read_u16(f, 24, false);
    h.palette_entry = 3;
  } else if (h.header_size >= 40 && f.size() >= FILE_HEADER + 40) {
    h.width = std::int32_t(*read_u32(f, 18, false));
    h.height = std::int32_t(*read_u32(f, 22, false));
    h.bit_count = *read_u16(f, 28, false);
    h.compression = *read_u32(f, 30, false);
    h.colours_used = *read_u32(f, 46, false);
  } else {
    return std::unexpected(bad("header"));
  }
  // A negative height marks rows stored top first. From here on the height is positive and
  // top_down carries the direction.
  if (h.height < 0) {
    h.top_down = true;
    h.height = -h.height;
  }
  if (h.width < 0) return std::unexpected(bad("negative width"));
  h.palette_offset = FILE_HEADER + h.header_size;

  if (h.compression == BI_BITFIELDS || h.compression == BI_ALPHABITFIELDS) {
    if (h.bit_count != 16 && h.bit_count != 32) return std::unexpected(bad("bit fields"));
    const bool alpha_mask = h.compression == BI_ALPHABITFIELDS || h.header_size >= 56;
    const std::uint64_t at = 54;  // directly after the 40-byte header, inside larger ones
    const auto rm = read_u32(f, at, false), gm = read_u32(f, at + 4, false), bm = read_u32(f, at + 8, false);
    if (!rm || !gm || !bm) return std::unexpected(bad("bit fields"));
    h.r = Channel::of(*rm), h.g = Channel::of(*gm), h.b = Channel::of(*bm);
    // A file that ends before the alpha mask is treated as having none, whereas the three colour
    // masks are required.
    if (alpha_mask) h.a = Channel::of(read_u32(f, at + 12, false).value_or(0));
    if (h.header_size == 40) h.palette_offset += h.compression == BI_ALPHABITFIELDS ? 16 : 12;
  } else if (h.bit_count == 16) {
    // Without masks, 16-bit pixels are 5-5-5 and the top bit is ignored.
    h.r = Channel::of(0x7C00), h.g = Channel::of(0x03E0), h.b = Channel::of(0x001F);
  } else if (h.bit_count == 32) {
    // No alpha mask is set, so the fourth byte is ignored and pixels read as opaque until
    // restore_bmp_alpha looks at it.
    h.r = Channel::of(0x00FF0000), h.g = Channel::of(0x0000FF00), h.b = Channel::of(0x000000FF);
  }
  switch (h.compression) {
    case BI_RGB:
    case BI_BITFIELDS:
    case BI_ALPHABITFIELDS:
      break;
    case BI_RLE8:
      // Run-length data must be bottom-up, since decode_rle flips the rows itself and never looks
      // at top_down.
      if (h.bit_count != 8 || h.top_down) return std::unexpected(bad("RLE8"));
      break;
    case BI_RLE4:
      if (h.bit_count != 4 || h.top_down) return std::unexpected(bad("RLE4"));
      break;
    default:
      return std::unexpected(ImageError::unsupported("BMP compression " + std::to_string(h.compression)));
  }
  switch (h.bit_count) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return std::unexpected(bad("bit depth"));
  }
  return h;
}

std::vector<std::array<std::uint8_t, 4>> read_palette(ByteView f, const BmpHeader& h) {
  // The table has 256 entries whatever the file holds, so an 8-bit index cannot fall outside it;
  // entries the file does not supply stay opaque black.
  std::vector<std::array<std::uint8_t, 4>> pal(256, {0, 0, 0, 255});
  const std::uint64_t max = std::uint64_t{1} << h.bit_count;
  // A colour count of zero or one too large means the full table, so a 4-bit image with count 0
  // reads 16 entries.
  const std::uint64_t n = std::min<std::uint64_t>(h.colours_used && h.colours_used < max ? h.colours_used : max, 256);
  for (std::uint64_t i = 0; i < n; ++i) {
    const std::uint64_t at = h.palette_offset + i * h.palette_entry;
    // The table also ends where the pixel data begins, so pixel bytes are not taken for colours.
    if (at + 3 > f.size() || at + 3 > h.pixel_offset) break;
    pal[i] = {f[at + 2], f[at + 1], f[at], 255};
  }
  return pal;
}

void put(std::uint8_t* px, const std::array<std::uint8_t, 4>& c) { std::memcpy(px, c.data(), 4); }

// Run-length data; skipped pixels stay opaque black.
void decode_rle(ByteView f, const BmpHeader& h, const std::vector<std::array<std::uint8_t, 4>>& pal, Bytes& out) {
  const std::uint64_t w = h.width, hh = h.height;
  // The cursor counts from the bottom-left corner, and emit turns y into a canvas row: with 10
  // rows, y = 0 is written to row 9.
  std::uint64_t x = 0, y = 0, p = h.pixel_offset;
  const bool four = h.compression == BI_RLE4;
  auto emit = [&](std::uint8_t index) {
    // Pixels beyond the canvas are dropped while x still advances, so an overlong run does not
    // wrap into the next row.
    if (x < w && y < hh) put(out.data() + ((hh - 1 - y) * w + x) * 4, pal[index]);
    ++x;
  };
  while (p + 1 < f.size() && y < hh) {
    const std::uint8_t count = f[p], value = f[p + 1];
    p += 2;
    if (count) {
      // A 4-bit run alternates the two halves of the byte, high one first: count 3 with value 0x12
      // gives 1, 2, 1.
      for (unsigned i = 0; i < count; ++i) emit(four ? (i % 2 ? value & 0x0F : value >> 4) : value);
      continue;
    }
    // After a zero count the second byte is a command: 0 ends the row, 1 ends the image, 2 moves
    // the cursor, and larger values announce that many literal pixels.
    if (value == 0) {
      x = 0, ++y;
    } else if (value == 1) {
      break;
    } else if (value == 2) {
      if (p + 1 >= f.size()) break;
      x += f[p], y += f[p + 1];
      p += 2;
    } else {
      // Literal runs are padded to an even length: five 4-bit pixels fill 3 bytes and the position
      // moves on by 4.
      const std::uint64_t bytes = four ? (value + 1) / 2 : value;
      for (unsigned i = 0; i < value && p + (four ? i / 2 : i) < f.size(); ++i) {
        const std::uint8_t b = f[p + (four ? i / 2 : i)];
        emit(four ? (i % 2 ? b & 0x0F : b >> 4) : b);
      }
      p += (bytes + 1) & ~std::uint64_t{1};
    }
  }
}

std::optional<Bytes> embedded_profile(ByteView f, const BmpHeader& h) {
  if (h.header_size < 124 || *read_u32(f, FILE_HEADER + 56, false) != PROFILE_EMBEDDED) return std::nullopt;
  // The stored offset counts from the info header, so the file header's 14 bytes are added.
  const std::uint64_t at = FILE_HEADER + std::uint64_t{*read_u32(f, FILE_HEADER + 112, false)};
  const std::uint64_t size = *read_u32(f, FILE_HEADER + 116, false);
  if (size == 0 || at > f.size() || f.size() - at < size) return std::nullopt;
  return Bytes(f.begin() + at, f.begin() + at + size);
}

}  // namespace

ImageResult<NativeImage> decode_bmp(ByteView f, const DecodeOptions& options) {
  auto header = read_header(f);
  if (!header) return std::unexpected(header.error());
  const BmpHeader& h = *header;
  if (auto ok = check_limits(h.width, h.height, options); !ok) return std::unexpected(ok.error());
  const std::uint64_t w = h.width, rows = h.height;
  // Width is below 2^31 and the row count at most 2^31, so the product fits in 64 bits and the
  // dereference holds.
  if (*checked_mul(w, rows, 4) > DECODER_ALLOC_LIMIT) return std::unexpected(alloc_limit_error(w, rows));

  NativeImage img;
  img.width = static_cast<std::uint32_t>(w);
  img.height = static_cast<std::uint32_t>(rows);
  const bool alpha = h.a.mask != 0;
  img.pixel_format = alpha ? "RGBA32" : "RGB24";
  // Pixels that run-length data skips keep whatever fill this canvas starts with.
  auto canvas = new_rgba_canvas(w, rows, options.max_pixels, options.max_side);
  if (!canvas) return std::unexpected(canvas.error());
  img.rgba = std::move(*canvas);
  img.icc = embedded_profile(f, h);

  const auto pal = h.bit_count <= 8 ? read_palette(f, h) : std::vector<std::array<std::uint8_t, 4>>{};
  if (h.compression == BI_RLE8 || h.compression == BI_RLE4) {
    if (h.pixel_offset >= f.size()) return std::unexpected(bad("no pixel data"));
    decode_rle(f, h, pal, img.rgba);
    return img;
  }

  // Rows are padded to four bytes: 5 pixels of 24 bits take 15 bytes and a stride of 16.
  const std::uint64_t stride = (w * h.bit_count + 31) / 32 * 4;
  // Dividing by the stride avoids a product that might overflow, but needs a width above zero. The
  // last row must be present with its padding.
  if (h.pixel_offset > f.size() || (f.size() - h.pixel_offset) / stride < rows) {
    return std::unexpected(bad("truncated pixel data"));
  }
  for (std::uint64_t y = 0; y < rows; ++y) {
    const std::uint8_t* src = f.data() + h.pixel_offset + (h.top_down ? y : rows - 1 - y) * stride;
    std::uint8_t* dst = img.rgba.data() + y * w * 4;
    for (std::uint64_t x = 0; x < w; ++x, dst += 4) {
      switch (h.bit_count) {
        // The leftmost pixel sits in the highest bit, so x = 0 shifts by 7.
        case 1: put(dst, pal[(src[x / 8] >> (7 - x % 8)) & 1]); break;
        case 4: put(dst, pal[(src[x / 2] >> (x % 2 ? 0 : 4)) & 0x0F]); break;
        case 8: put(dst, pal[src[x]]); break;
        case 24: dst[0] = src[x * 3 + 2], dst[1] = src[x * 3 + 1], dst[2] = src[x * 3], dst[3] = 255; break;
        case 16:
        case 32: {
          std::uint32_t px = h.bit_count == 16 ? std::uint32_t(src[x * 2] | src[x * 2 + 1] << 8)
                                               : *read_u32(ByteView(src + x * 4, 4), 0, false);
          dst[0] = h.r.read(px, 0), dst[1] = h.g.read(px, 0), dst[2] = h.b.read(px, 0), dst[3] = h.a.read(px, 255);
          break;
        }
      }
    }
  }
  return img;
}

// Copies the fourth byte of each stored pixel into the alpha of an already decoded canvas, and
// returns true only if it did. The canvas must have the file's size and be in top-down order.
bool restore_bmp_alpha(ByteView file, std::uint32_t width, std::uint32_t height, std::span<std::uint8_t> rgba) {
  if (file.size() < 34 || *read_u32(file, 14, false) != 40 || *read_u16(file, 28, false) != 32 ||
      *read_u32(file, 30, false) != BI_RGB) {
    return false;
  }
  const std::uint64_t offset = *read_u32(file, 10, false);
  const auto bytes = checked_mul(width, height, 4);
  if (!bytes || offset > file.size() || file.size() - offset < *bytes || rgba.size() < *bytes) return false;
  const std::uint8_t* px = file.data() + offset;
  bool any = false;
  // Many writers leave the fourth byte zero, so if it is zero in the whole image it is taken as
  // unused; copying it would make everything transparent.
  for (std::uint64_t i = 3; i < *bytes && !any; i += 4) any = px[i] != 0;
  if (!any) return false;
  const bool bottom_up = std::int32_t(*read_u32(file, 22, false)) > 0;
  // 32-bit rows are already a multiple of four bytes, so no padding enters the row length.
  const std::uint64_t row_bytes = std::uint64_t{width} * 4;
  for (std::uint64_t r = 0; r < height; ++r) {
    const std::uint8_t* src = px + (bottom_up ? height - 1 - r : r) * row_bytes;
    std::uint8_t* dst = rgba.data() + r * row_bytes;
    for (std::uint64_t x = 0; x < width; ++x) dst[x * 4 + 3] = src[x * 4 + 3];
  }
  return true;
}

}  // namespace tlib::image
