/*
 * Splits a PNG into chunks and builds a standalone still PNG from one frame's compressed data. The
 * chunk list only borrows the input, which must outlive it, while the rebuilt file owns its bytes.
 * The pixel data is never decompressed: only the header size changes and the checksums are
 * computed afresh.
 */
#include "apng_chunks.hpp"

#include <zlib.h>

#include <cstring>

namespace tlib::image {

namespace {

void append_chunk(Bytes& out, std::string_view type, ByteView data) {
  const std::uint32_t len = static_cast<std::uint32_t>(data.size());
  const std::uint8_t len_be[4] = {std::uint8_t(len >> 24), std::uint8_t(len >> 16), std::uint8_t(len >> 8),
                                  std::uint8_t(len)};
  out.insert(out.end(), len_be, len_be + 4);
  // An index, not a pointer, since the inserts may reallocate. The CRC covers type and data but
  // not the length.
  const std::size_t type_at = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32(crc, out.data() + type_at, static_cast<uInt>(4 + data.size()));
  const std::uint8_t crc_be[4] = {std::uint8_t(crc >> 24), std::uint8_t(crc >> 16), std::uint8_t(crc >> 8),
                                  std::uint8_t(crc)};
  out.insert(out.end(), crc_be, crc_be + 4);
}

}  // namespace

std::vector<PngChunk> read_png_chunks(ByteView b) {
  std::vector<PngChunk> chunks;
  std::uint64_t off = 8;
  while (off + 12 <= b.size()) {
    const std::uint64_t len = *read_u32(b, off, true);
    // Subtracting cannot wrap, as the loop condition guarantees 12 bytes remain. A truncated chunk
    // ends the list, keeping those before it.
    if (len > b.size() - off - 12) break;
    PngChunk c{std::string_view(reinterpret_cast<const char*>(b.data() + off + 4), 4), b.subspan(off + 8, len)};
    chunks.push_back(c);
    if (c.type == "IEND") break;
    off += 12 + len;
  }
  return chunks;
}

std::optional<Bytes> still_png_of_frame(std::span<const PngChunk> chunks, std::uint32_t width, std::uint32_t height,
                                        std::span<const ByteView> data) {
  std::uint64_t total = 0;
  for (const ByteView& d : data) total += d.size();
  // PNG limits a chunk length to 31 bits, and all the data goes into one IDAT.
  if (total == 0 || total > 0x7FFFFFFF) return std::nullopt;
  Bytes png(PNG_SIGNATURE, PNG_SIGNATURE + 8);
  for (const PngChunk& c : chunks) {
    if (c.type == "IHDR") {
      if (c.data.size() != 13) return std::nullopt;
      std::uint8_t ihdr[13];
      std::memcpy(ihdr, c.data.data(), 13);
      // Big-endian: width 300 becomes 0, 0, 1, 44. The last five bytes, bit depth and colour type
      // among them, stay.
      for (int i = 0; i < 4; ++i) {
        ihdr[i] = std::uint8_t(width >> (24 - 8 * i));
        ihdr[4 + i] = std::uint8_t(height >> (24 - 8 * i));
      }
      append_chunk(png, "IHDR", ByteView(ihdr, 13));
    } else if (c.type == "PLTE" || c.type == "tRNS") {
      append_chunk(png, c.type, c.data);
    }
  }
  Bytes idat;
  idat.reserve(total);
  for (const ByteView& d : data) idat.insert(idat.end(), d.begin(), d.end());
  append_chunk(png, "IDAT", idat);
  append_chunk(png, "IEND", {});
  return png;
}

}  // namespace tlib::image
