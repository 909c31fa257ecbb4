// Decoders that are not wired in yet give the kind's Unsupported error.
#include "decode_internal.hpp"

namespace tlib::image {

ImageResult<NativeImage> decode_gif(ByteView, const DecodeOptions&) {
  return std::unexpected(ImageError::unsupported("GIF"));
}
ImageResult<NativeImage> decode_bmp(ByteView, const DecodeOptions&) {
  return std::unexpected(ImageError::unsupported("BMP"));
}
ImageResult<NativeImage> decode_webp(ByteView, const DecodeOptions&) {
  return std::unexpected(ImageError::unsupported("WebP"));
}
ImageResult<NativeImage> decode_tiff(ByteView, const DecodeOptions&) {
  return std::unexpected(ImageError::unsupported("TIFF"));
}
bool restore_bmp_alpha(ByteView, std::uint32_t, std::uint32_t, std::span<std::uint8_t>) { return false; }

}  // namespace tlib::image
