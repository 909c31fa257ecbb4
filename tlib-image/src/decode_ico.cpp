// ICO reader: the largest entry; PNG entries through the PNG decoder, DIB entries through the
// BMP decoder with the AND mask (or the 32-bit alpha) applied.
#include <cstring>

#include "decode_internal.hpp"

namespace tlib::image {

namespace {

// Picks one picture from an icon directory and decodes it through the PNG or BMP decoder.
// decode_ico ranks the entries by their directory fields and looks at the chosen entry's first
// bytes to tell the two kinds apart. A DIB goes to decode_dib, which has dib_as_bmp build a
// complete BMP file in memory, decodes that, and then sets transparency from the pixels' own alpha
// or from the mask stored behind them.
constexpr std::uint8_t PNG_SIGNATURE[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

ImageError bad(const char* why) { return ImageError::decoding(std::string("ICO: ") + why); }

struct Entry {
  std::uint64_t width = 0, height = 0, bits = 0, size = 0, offset = 0;
};

// A BMP file around the icon's DIB: the file header, the DIB header with the XOR height.
ImageResult<Bytes> dib_as_bmp(ByteView dib, std::uint64_t& xor_height, std::uint64_t& mask_at) {
  // The size test comes first because it makes this and the later header reads, all below byte 40,
  // safe to dereference.
  if (dib.size() < 40 || *read_u32(dib, 0, false) != 40) return std::unexpected(bad("DIB header"));
  const std::int64_t w = std::int32_t(*read_u32(dib, 4, false));
  const std::int64_t h2 = std::int32_t(*read_u32(dib, 8, false));
  const std::uint16_t bits = *read_u16(dib, 14, false);
  const std::uint32_t compression = *read_u32(dib, 16, false);
  std::uint64_t colours = *read_u32(dib, 32, false);
  if (w <= 0 || h2 <= 0 || compression != 0) return std::unexpected(bad("DIB header"));
  // Zero means a full palette, and a count beyond what the depth can index is cut to it: 300 at 4
  // bits becomes 16.
  if (bits <= 8 && (colours == 0 || colours > (1u << bits))) colours = 1u << bits;
  if (bits > 8) colours = 0;
  // The stored height counts the colour rows and the mask rows together, so a 32-pixel icon says
  // 64.
  xor_height = static_cast<std::uint64_t>(h2) / 2;
  if (xor_height == 0) return std::unexpected(bad("DIB header"));
  const std::uint64_t pixels_at = 40 + colours * 4;
  // Rows are padded to 4 bytes: 20 pixels at 4 bits are 80 bits, which take 12 bytes.
  const std::uint64_t xor_stride = (static_cast<std::uint64_t>(w) * bits + 31) / 32 * 4;
  mask_at = pixels_at + xor_stride * xor_height;
  Bytes bmp(14, 0);
  bmp[0] = 'B', bmp[1] = 'M';
  const std::uint64_t total = 14 + dib.size();
  if (total > 0xFFFFFFFF) return std::unexpected(bad("entry too large"));
  for (int i = 0; i < 4; ++i) {
    bmp[2 + i] = std::uint8_t(total >> (8 * i));
    bmp[10 + i] = std::uint8_t((14 + pixels_at) >> (8 * i));
  }
  bmp.insert(bmp.end(), dib.begin(), dib.end());
  // Overwrites the doubled height in the copied header, so it must follow the insert. The mask
  // bytes stay behind the pixels as unused trailing data.
  for (int i = 0; i < 4; ++i) bmp[14 + 8 + i] = std::uint8_t(xor_height >> (8 * i));
  return bmp;
}

ImageResult<NativeImage> decode_dib(ByteView dib, const DecodeOptions& options) {
  std::uint64_t height = 0, mask_at = 0;
  auto bmp = dib_as_bmp(dib, height, mask_at);
  if (!bmp) return std::unexpected(bmp.error());
  auto img = decode_bmp(*bmp, options);
  if (!img) return img;
  // Alpha found in the pixels wins, and the mask is then not read at all.
  const bool alpha = restore_bmp_alpha(*bmp, img->width, img->height, img->rgba);
  if (alpha) {
    img->pixel_format = "RGBA32";
    return img;
  }
  // The AND mask: 1 bpp rows, bottom-up, set bits are transparent. A missing mask means opaque.
  const std::uint64_t w = img->width;
  const std::uint64_t stride = (w + 31) / 32 * 4;
  // Dividing the remaining bytes by the stride avoids a product that could overflow. A mask that
  // is cut short is ignored as a whole, not applied to some rows.
  if (mask_at > dib.size() || (dib.size() - mask_at) / stride < height) return img;
  for (std::uint64_t y = 0; y < height; ++y) {
    const std::uint8_t* row = dib.data() + mask_at + (height - 1 - y) * stride;
    for (std::uint64_t x = 0; x < w; ++x) {
      // The leftmost pixel is the top bit: x = 10 is bit 5 of byte 1.
      if ((row[x / 8] >> (7 - x % 8)) & 1) img->rgba[(y * w + x) * 4 + 3] = 0;
    }
  }
  img->pixel_format = "RGBA32";
  return img;
}

}  // namespace

ImageResult<NativeImage> decode_ico(ByteView bytes, const DecodeOptions& options) {
  if (bytes.size() < 6 || *read_u16(bytes, 0, false) != 0 || *read_u16(bytes, 2, false) != 1) {
    return std::unexpected(bad("header"));
  }
  const std::uint64_t count = *read_u16(bytes, 4, false);
  if (count == 0 || bytes.size() < 6 + count * 16) return std::unexpected(bad("directory"));
  std::optional<Entry> best;
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint64_t at = 6 + i * 16;
    Entry e;
    // A side is one byte, so 256 is stored as 0.
    e.width = bytes[at] ? bytes[at] : 256;
    e.height = bytes[at + 1] ? bytes[at + 1] : 256;
    e.bits = *read_u16(bytes, at + 6, false);
    e.size = *read_u32(bytes, at + 8, false);
    e.offset = *read_u32(bytes, at + 12, false);
    // Testing the offset first keeps the subtraction from wrapping. A bad entry is passed over, so
    // one broken entry does not cost the others.
    if (e.offset > bytes.size() || e.size > bytes.size() - e.offset || e.size == 0) continue;
    const std::uint64_t area = e.width * e.height;
    // Equal areas go to the deeper entry, and a full tie keeps the earlier one.
    if (!best || area > best->width * best->height || (area == best->width * best->height && e.bits > best->bits)) {
      best = e;
    }
  }
  if (!best) return std::unexpected(bad("no readable entry"));
  const ByteView data = bytes.subspan(best->offset, best->size);
  if (data.size() >= 8 && std::memcmp(data.data(), PNG_SIGNATURE, 8) == 0) return decode_png(data, options);
  return decode_dib(data, options);
}

}  // namespace tlib::image
