// ZSoft PCX reader: 1-bit planar, 2/4/8-bit packed and 24/32-bit planar scan lines.
#include <string>

#include "decode_pcx_sun_viff.hpp"

namespace tlib::image {

namespace {

// Turns a PCX file into RGBA pixels in two passes. The header gives the bit depth, plane count,
// size and stored line length, which are checked before the whole body is unpacked into one buffer
// of height lines. A second pass walks that buffer pixel by pixel and picks direct colour, grey or
// a palette entry according to depth and planes.
constexpr std::uint64_t PCX_HEADER = 128;
constexpr std::uint64_t VGA_PALETTE = 768;

// Run-length or literal bytes into a zero-filled buffer; a short file leaves the rest zero.
void unpack(ByteView f, bool rle, Bytes& out) {
  std::uint64_t in = PCX_HEADER, pos = 0;
  const std::uint64_t total = out.size();
  // The body is one stream, so a run may cross from one plane or line into the next.
  while (pos < total && in < f.size()) {
    const std::uint8_t b = f[in];
    // The low six bits hold the run length: 0xC5 0x20 writes five bytes of 0x20. A literal of 0xC0
    // or more has to be stored as a run of one.
    if (rle && b >= 0xC0) {
      const std::uint8_t value = in + 1 < f.size() ? f[in + 1] : 0;
      // Clamped so that a run longer than the space left stops at the end of the buffer.
      const std::uint64_t count = std::min<std::uint64_t>(b & 0x3F, total - pos);
      std::fill_n(out.begin() + pos, count, value);
      pos += count;
      in += 2;
    } else {
      out[pos++] = b;
      ++in;
    }
  }
}

}  // namespace

ImageResult<DecodedImage> decode_pcx(ByteView f, const DecodeOptions& options) {
  // The size test must come first: the header reads below dereference without checking.
  if (f.size() < PCX_HEADER || f[0] != 0x0A) return std::unexpected(ImageError::decoding("PCX 머리"));
  const bool rle = f[2] == 1;
  const std::uint32_t bits = f[3];
  const std::uint32_t planes = f[65];
  const std::uint16_t xmin = *read_u16(f, 4, false), ymin = *read_u16(f, 6, false);
  const std::uint16_t xmax = *read_u16(f, 8, false), ymax = *read_u16(f, 10, false);
  const std::uint64_t bytes_per_line = *read_u16(f, 66, false);
  if (xmax < xmin || ymax < ymin) return std::unexpected(ImageError::decoding("PCX 크기"));
  const bool accepted = (bits == 1 && planes >= 1 && planes <= 4) ||
                        (bits == 8 && (planes == 1 || planes == 3 || planes == 4)) ||
                        ((bits == 2 || bits == 4) && planes == 1);
  if (!accepted) return std::unexpected(ImageError::unsupported("PCX " + std::to_string(bits) + "비트 " + std::to_string(planes) + "평면"));
  // The corners are inclusive, so xmin 0 and xmax 639 give 640 pixels.
  const std::uint64_t width = std::uint64_t{xmax} - xmin + 1, height = std::uint64_t{ymax} - ymin + 1;
  const std::uint64_t need = (bits * width + 7) / 8;
  // The lower bound keeps each pixel's read inside its own plane of the line.
  if (bytes_per_line < need || bytes_per_line > need + 16) return std::unexpected(ImageError::decoding("PCX 줄 길이"));

  auto canvas = new_rgba_canvas(width, height, options.max_pixels, options.max_side);
  if (!canvas) return std::unexpected(canvas.error());
  const std::uint64_t line = bytes_per_line * planes;  // at most 65551 * 4
  Bytes data;
  if (auto ok = allocate_pixels(data, line * height); !ok) return std::unexpected(ok.error());
  unpack(f, rle, data);

  const std::uint8_t* ega = f.data() + 16;
  // The 256-colour palette fills the last 768 bytes and counts only when 0x0C stands right before
  // it; otherwise indices are shown as grey.
  const bool has_vga = bits == 8 && planes == 1 && f.size() >= PCX_HEADER + VGA_PALETTE + 1 &&
                       f[f.size() - VGA_PALETTE - 1] == 0x0C;
  const std::uint8_t* vga = f.data() + f.size() - VGA_PALETTE;
  Bytes& px = *canvas;
  for (std::uint64_t y = 0; y < height; ++y) {
    const std::uint8_t* row = data.data() + y * line;
    std::uint8_t* out = px.data() + y * width * 4;
    for (std::uint64_t x = 0; x < width; ++x, out += 4) {
      const std::uint8_t* pal = nullptr;
      if (bits == 8 && planes == 1) {
        const std::uint8_t i = row[x];
        if (has_vga) {
          pal = vga + i * 3;
        } else {
          out[0] = out[1] = out[2] = i;
        }
      } else if (bits == 8) {
        out[0] = row[x], out[1] = row[bytes_per_line + x], out[2] = row[2 * bytes_per_line + x];
        if (planes == 4) out[3] = row[3 * bytes_per_line + x];
      } else if (bits == 1 && planes == 1) {
        const std::uint8_t v = (row[x / 8] >> (7 - x % 8)) & 1 ? 255 : 0;
        out[0] = out[1] = out[2] = v;
      } else if (bits == 1) {
        unsigned index = 0;
        // Plane p supplies bit p of the index: bits set in planes 0 and 2 give entry 5.
        for (std::uint32_t p = 0; p < planes; ++p) index |= ((row[p * bytes_per_line + x / 8] >> (7 - x % 8)) & 1u) << p;
        pal = ega + index * 3;
      } else {
        const std::uint64_t bit = x * bits;
        // Leftmost pixel sits in the high bits: at 2 bits, x = 1 shifts right by 4 and masks with
        // 3.
        const unsigned v = (row[bit / 8] >> (8 - bit % 8 - bits)) & ((1u << bits) - 1);
        pal = ega + v * 3;
      }
      // Still null when the branch above wrote the colour itself.
      if (pal) out[0] = pal[0], out[1] = pal[1], out[2] = pal[2];
    }
  }
  return own_reader_result(std::move(px), width, height, ImageKind::Pcx);
}

}  // namespace tlib::image
