// BMP writer: 8-bit grey palette, 24-bit BGR, or 32-bit BGRA with a V4 header and bit fields.
#include <cstdint>
#include <cstring>
#include <limits>

#include "writers.hpp"

namespace tlib::image {

namespace {

// Picks the smallest of three pixel forms that loses nothing, works out all sizes in 64 bits, and
// writes the headers, palette and rows into one buffer. The Form chosen from the packed layout
// drives the header size, the palette and the row arithmetic, so these must agree. Rows arrive
// tightly packed from the top and leave padded from the bottom.
constexpr std::uint64_t FILE_HEADER_BYTES = 14;
constexpr std::uint32_t INFO_HEADER_BYTES = 40;   // BITMAPINFOHEADER
constexpr std::uint32_t V4_HEADER_BYTES = 108;    // BITMAPV4HEADER
constexpr std::uint32_t GREY_PALETTE_ENTRIES = 256;
constexpr std::uint32_t BI_RGB = 0;
constexpr std::uint32_t BI_BITFIELDS = 3;
constexpr std::uint32_t LCS_SRGB = 0x73524742;  // "sRGB"
constexpr std::uint64_t U32_MAX = 0xFFFFFFFFull;

struct Form {
  std::uint16_t bits;
  std::uint32_t header_bytes;
  std::uint32_t compression;
  std::uint32_t palette_entries;
};

// Every layout other than Grey and Rgb is written as 32-bit with bit fields.
Form form_of(PixelLayout layout) {
  switch (layout) {
    case PixelLayout::Grey: return {8, INFO_HEADER_BYTES, BI_RGB, GREY_PALETTE_ENTRIES};
    case PixelLayout::Rgb: return {24, INFO_HEADER_BYTES, BI_RGB, 0};
    default: return {32, V4_HEADER_BYTES, BI_BITFIELDS, 0};
  }
}

// Lays out packed top-down pixels as a bottom-up BMP.
ImageResult<Bytes> write_bmp(const PackedPixels& packed, std::uint32_t width, std::uint32_t height) {
  const Form form = form_of(packed.layout);
  const std::uint64_t bytes_per_pixel = form.bits / 8;
  // Rounds each row up to a multiple of four bytes. Width 5 at 24 bits: (120 + 31) / 32 * 4 = 16,
  // which is 15 pixel bytes and one of padding.
  const std::uint64_t row_size = (std::uint64_t{width} * form.bits + 31) / 32 * 4;
  const std::uint64_t image_size = row_size * height;
  // Grey pixels start at 14 + 40 + 1024 = 1078, 24-bit pixels at 54 and 32-bit pixels at 122.
  const std::uint64_t data_offset = FILE_HEADER_BYTES + form.header_bytes + 4ull * form.palette_entries;
  const std::uint64_t file_size = data_offset + image_size;
  constexpr auto I32_MAX = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
  // The header stores sizes as unsigned 32-bit fields but the sides as signed ones. A height above
  // the signed limit would read as negative, which in BMP means top-down rows.
  if (row_size > U32_MAX || image_size > U32_MAX || file_size > U32_MAX || width > I32_MAX || height > I32_MAX) {
    return std::unexpected(ImageError::encoding("calculated BMP header size larger than 2^32"));
  }

  Bytes out;
  out.reserve(static_cast<std::size_t>(file_size));
  out.push_back('B');
  out.push_back('M');
  put_le32(out, static_cast<std::uint32_t>(file_size));
  put_le16(out, 0);
  put_le16(out, 0);
  put_le32(out, static_cast<std::uint32_t>(data_offset));

  put_le32(out, form.header_bytes);
  put_le32(out, width);
  put_le32(out, height);  // positive: bottom row first
  put_le16(out, 1);
  put_le16(out, form.bits);
  put_le32(out, form.compression);
  put_le32(out, static_cast<std::uint32_t>(image_size));
  put_le32(out, 0);  // no resolution
  put_le32(out, 0);
  put_le32(out, form.palette_entries);
  put_le32(out, 0);
  if (form.header_bytes == V4_HEADER_BYTES) {
    // Masks for red, green, blue and alpha. In little-endian order they put blue in the first byte
    // of a pixel, as the row loop below writes it.
    put_le32(out, 0x00FF0000);
    put_le32(out, 0x0000FF00);
    put_le32(out, 0x000000FF);
    put_le32(out, 0xFF000000);
    put_le32(out, LCS_SRGB);
    // 48 bytes, which bring the header to 40 + 16 + 4 + 48 = 108.
    for (int i = 0; i < 12; ++i) put_le32(out, 0);  // endpoints and gamma
  }
  for (std::uint32_t i = 0; i < form.palette_entries; ++i) {
    const auto v = static_cast<std::uint8_t>(i);
    // Entry i is grey level i, so grey samples serve as palette indices unchanged.
    out.insert(out.end(), {v, v, v, 0});
  }

  const std::size_t in_row = static_cast<std::size_t>(width * bytes_per_pixel);
  const std::size_t padding = static_cast<std::size_t>(row_size) - in_row;
  const std::size_t start = out.size();
  out.resize(static_cast<std::size_t>(file_size));  // padding bytes stay zero
  std::uint8_t* dst = out.data() + start;
  // Counts from height - 1 down to 0; testing before the decrement keeps the unsigned counter from
  // wrapping inside the loop.
  for (std::uint32_t y = height; y-- > 0;) {
    const std::uint8_t* src = packed.bytes.data() + y * in_row;
    switch (packed.layout) {
      case PixelLayout::Grey:
        std::memcpy(dst, src, in_row);
        dst += in_row;
        break;
      case PixelLayout::Rgb:
        for (std::uint32_t x = 0; x < width; ++x, src += 3, dst += 3) {
          dst[0] = src[2], dst[1] = src[1], dst[2] = src[0];
        }
        break;
      default:
        for (std::uint32_t x = 0; x < width; ++x, src += 4, dst += 4) {
          dst[0] = src[2], dst[1] = src[1], dst[2] = src[0], dst[3] = src[3];
        }
        break;
    }
    dst += padding;
  }
  return out;
}

}  // namespace

// The resolution argument is ignored, and the header fields for it stay zero.
ImageResult<Bytes> encode_bmp(const RgbaBuffer& buffer, std::optional<Dpi>) {
  if (auto ok = check_buffer_len(buffer); !ok) return std::unexpected(ok.error());
  const bool opaque = all_opaque(buffer.pixels);
  // Grey is asked for only when the image is opaque, because the palette form has no alpha. A grey
  // image with transparency keeps its alpha channel instead.
  const bool grey = opaque && all_grey(buffer.pixels);
  return write_bmp(pack_pixels(buffer.pixels, grey, !opaque), buffer.width, buffer.height);
}

}  // namespace tlib::image
