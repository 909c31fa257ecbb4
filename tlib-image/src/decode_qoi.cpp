// QOI through the reference decoder; the header size is checked against the limits first.
#include <cstdlib>

#include "decode_internal.hpp"

#define QOI_IMPLEMENTATION
#define QOI_NO_STDIO
#include <qoi.h>

namespace tlib::image {

// Takes the big-endian width and height straight from the header, so that the side limits and the
// allocation cap are applied before qoi_decode allocates, then copies its heap buffer into the
// image and frees it, also when the copy runs out of memory.
ImageResult<NativeImage> decode_qoi(ByteView bytes, const DecodeOptions& options) {
  // 22 bytes are the 14-byte header plus the 8-byte end marker, which keeps the unchecked
  // dereferences and bytes[12] below in range.
  if (bytes.size() < 14 + 8) return std::unexpected(ImageError::decoding("QOI: header"));
  const std::uint64_t w = *read_u32(bytes, 4, true), h = *read_u32(bytes, 8, true);
  const std::uint8_t channels = bytes[12];
  if (auto ok = check_limits(w, h, options); !ok) return std::unexpected(ok.error());
  if (w * h * 4 > DECODER_ALLOC_LIMIT) return std::unexpected(alloc_limit_error(w, h));
  if (bytes.size() > 0x7FFFFFFF) return std::unexpected(ImageError::decoding("QOI: file too large"));
  qoi_desc desc{};
  // The 4 forces RGBA output even for a three-channel file, so the copy can count on 4 bytes per
  // pixel.
  void* px = qoi_decode(bytes.data(), static_cast<int>(bytes.size()), &desc, 4);
  if (!px) return std::unexpected(ImageError::decoding("QOI: invalid data"));
  NativeImage img;
  img.width = desc.width;
  img.height = desc.height;
  img.pixel_format = channels == 4 ? "RGBA32" : "RGB24";
  const auto* p = static_cast<const std::uint8_t*>(px);
  try {
    img.rgba.assign(p, p + std::uint64_t{desc.width} * desc.height * 4);
  } catch (const std::bad_alloc&) {
    std::free(px);
    return std::unexpected(ImageError::decoding("out of memory"));
  }
  std::free(px);
  return img;
}

}  // namespace tlib::image
