// Khoros VIFF reader: one-byte samples, 1/3/4 bands, optional one-byte map for 1 band.
#include <string>

#include "decode_pcx_sun_viff.hpp"

namespace tlib::image {

namespace {

// Checks the header and rejects unsupported layouts, then finds the optional map and the sample
// planes behind the 1024-byte header, and interleaves the planes into an RGBA canvas. All size
// checks come before the pixel loop, which reads without further bounds tests. For one- and
// three-band input the alpha bytes stay as new_rgba_canvas left them.
constexpr std::uint64_t VIFF_HEADER = 1024;

}  // namespace

ImageResult<DecodedImage> decode_viff(ByteView f, const DecodeOptions& options) {
  if (f.size() < VIFF_HEADER || f[0] != 0xAB || f[1] != 0x01) return std::unexpected(ImageError::decoding("VIFF 머리"));
  // Byte 4 picks the byte order of every header field: 4 and 8 mean little-endian, any other value
  // big-endian.
  const bool big = !(f[4] == 4 || f[4] == 8);
  // The result is dereferenced unchecked. The highest field ends at byte 588, inside the 1024
  // bytes tested above.
  const auto field = [&](std::uint64_t off) { return *read_u32(f, off, big); };
  const std::uint64_t width = field(520), height = field(524);
  const std::uint32_t bands = field(560), storage = field(564), encoding = field(568);
  const std::uint32_t map_scheme = field(572), map_storage = field(576);
  const std::uint64_t components = field(580), entries = field(584);
  const bool has_map = map_scheme != 0;
  const bool accepted = storage == 1 && encoding == 0 && (bands == 1 || bands == 3 || bands == 4) &&
                        (!has_map || (map_storage == 1 && bands == 1));
  if (!accepted) {
    return std::unexpected(ImageError::unsupported(
        "VIFF 밴드 " + std::to_string(bands) + " 저장 " + std::to_string(storage) + " 압축 " +
        std::to_string(encoding) + " 맵 " + std::to_string(map_scheme) + "/" + std::to_string(map_storage)));
  }
  auto canvas = new_rgba_canvas(width, height, options.max_pixels, options.max_side);
  if (!canvas) return std::unexpected(canvas.error());

  std::uint64_t data_at = VIFF_HEADER;
  ByteView map;
  if (has_map) {
    const auto map_size = checked_mul(components, entries);  // both are 32-bit fields: no wrap
    if (!map_size || *map_size > f.size() - VIFF_HEADER) return std::unexpected(ImageError::decoding("VIFF 맵"));
    map = f.subspan(VIFF_HEADER, *map_size);
    data_at += *map_size;
  }
  const std::uint64_t plane = width * height;  // checked against max_pixels by the canvas
  // Dividing the remaining bytes avoids overflow in plane * bands, and bands is 1, 3 or 4 here.
  // With 3 bands of 100x100, 29999 bytes give 9999, below 10000, and are refused.
  if ((f.size() - data_at) / bands < plane) return std::unexpected(ImageError::decoding("VIFF 픽셀"));
  const std::uint8_t* data = f.data() + data_at;

  Bytes& px = *canvas;
  for (std::uint64_t i = 0; i < plane; ++i) {
    std::uint8_t* out = px.data() + i * 4;
    if (bands >= 3) {
      out[0] = data[i], out[1] = data[plane + i], out[2] = data[2 * plane + i];
      if (bands == 4) out[3] = data[3 * plane + i];
      continue;
    }
    const std::uint8_t v = data[i];
    // A sample without a map entry is used as grey itself, which also keeps map[v] in bounds.
    if (!has_map || components == 0 || v >= entries) {
      out[0] = out[1] = out[2] = v;
      continue;
    }
    const std::uint8_t r = map[v];
    // The map holds one run of entries per component. With two components, blue repeats red.
    const std::uint8_t g = components >= 2 ? map[entries + v] : r;
    const std::uint8_t b = components >= 3 ? map[2 * entries + v] : r;
    out[0] = r, out[1] = g, out[2] = b;
  }
  return own_reader_result(std::move(px), width, height, ImageKind::Viff);
}

}  // namespace tlib::image
