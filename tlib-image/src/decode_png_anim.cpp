// Animated PNG test. libpng reads no APNG chunks, so each frame is rebuilt as a still PNG
// (the file's header chunks, the frame's size, its fdAT data as IDAT) and decoded by libpng.
#include <zlib.h>

#include <cstring>

#include "decode_png_anim.hpp"

namespace tlib::image {

namespace {

constexpr std::uint8_t PNG_SIGNATURE[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

struct Chunk {
  std::string_view type;
  ByteView data;
};

struct Frame {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool uses_idat = false;
  std::vector<ByteView> data;  // fdAT payloads after their sequence numbers
};

// Walks the chunks; stops quietly at anything malformed.
std::vector<Chunk> read_chunks(ByteView b) {
  std::vector<Chunk> chunks;
  std::uint64_t off = 8;
  while (off + 12 <= b.size()) {
    const std::uint64_t len = *read_u32(b, off, true);
    if (len > b.size() - off - 12) break;
    Chunk c{std::string_view(reinterpret_cast<const char*>(b.data() + off + 4), 4), b.subspan(off + 8, len)};
    chunks.push_back(c);
    if (c.type == "IEND") break;
    off += 12 + len;
  }
  return chunks;
}

void append_chunk(Bytes& out, std::string_view type, ByteView data) {
  const std::uint32_t len = static_cast<std::uint32_t>(data.size());
  const std::uint8_t len_be[4] = {std::uint8_t(len >> 24), std::uint8_t(len >> 16), std::uint8_t(len >> 8),
                                  std::uint8_t(len)};
  out.insert(out.end(), len_be, len_be + 4);
  const std::size_t type_at = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32(crc, out.data() + type_at, static_cast<uInt>(4 + data.size()));
  const std::uint8_t crc_be[4] = {std::uint8_t(crc >> 24), std::uint8_t(crc >> 16), std::uint8_t(crc >> 8),
                                  std::uint8_t(crc)};
  out.insert(out.end(), crc_be, crc_be + 4);
}

bool frame_decodes(const std::vector<Chunk>& chunks, const Frame& frame, const DecodeOptions& options) {
  if (frame.uses_idat) return true;  // the still decode already read the default image
  Bytes png(PNG_SIGNATURE, PNG_SIGNATURE + 8);
  std::uint64_t total = 0;
  for (const ByteView& d : frame.data) total += d.size();
  if (total == 0 || total > 0x7FFFFFFF) return false;
  for (const Chunk& c : chunks) {
    if (c.type == "IHDR") {
      if (c.data.size() != 13) return false;
      std::uint8_t ihdr[13];
      std::memcpy(ihdr, c.data.data(), 13);
      for (int i = 0; i < 4; ++i) {
        ihdr[i] = std::uint8_t(frame.width >> (24 - 8 * i));
        ihdr[4 + i] = std::uint8_t(frame.height >> (24 - 8 * i));
      }
      append_chunk(png, "IHDR", ByteView(ihdr, 13));
    } else if (c.type == "PLTE" || c.type == "tRNS") {
      append_chunk(png, c.type, c.data);
    }
  }
  Bytes idat;
  for (const ByteView& d : frame.data) idat.insert(idat.end(), d.begin(), d.end());
  append_chunk(png, "IDAT", idat);
  append_chunk(png, "IEND", {});
  return decode_png_still(png, options).has_value();
}

}  // namespace

bool png_is_animated(ByteView bytes, const DecodeOptions& options) {
  if (bytes.size() < 8 || std::memcmp(bytes.data(), PNG_SIGNATURE, 8) != 0) return false;
  try {
    const std::vector<Chunk> chunks = read_chunks(bytes);
    bool seen_actl = false, seen_idat = false;
    std::vector<Frame> frames;
    for (const Chunk& c : chunks) {
      if (c.type == "acTL" && !seen_idat) {
        seen_actl = true;
      } else if (c.type == "fcTL" && seen_actl) {
        if (c.data.size() < 26 || frames.size() == 2) {
          if (frames.size() == 2) break;
          return false;
        }
        Frame f;
        f.width = *read_u32(c.data, 4, true);
        f.height = *read_u32(c.data, 8, true);
        f.uses_idat = !seen_idat;
        frames.push_back(std::move(f));
      } else if (c.type == "IDAT") {
        seen_idat = true;
      } else if (c.type == "fdAT" && !frames.empty() && !frames.back().uses_idat) {
        if (c.data.size() < 4) return false;
        frames.back().data.push_back(c.data.subspan(4));
      }
    }
    if (!seen_actl || frames.size() < 2) return false;
    return frame_decodes(chunks, frames[0], options) && frame_decodes(chunks, frames[1], options);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace tlib::image
