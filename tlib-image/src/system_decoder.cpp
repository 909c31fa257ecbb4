// The system decoder stand-in and the second-try rule around it.
#include "decode_internal.hpp"

namespace tlib::image {

// No system decoder is wired in yet, so the caller's own error is what the user sees.
ImageResult<DecodedImage> decode_with_wic(ByteView, std::uint8_t, const DecodeOptions&, ImageError prior) {
  return std::unexpected(std::move(prior));
}

ImageResult<DecodedImage> retry_with_wic(ImageResult<DecodedImage> result, ByteView bytes, std::uint8_t kind,
                                         const DecodeOptions& options) {
  if (result) return result;
  const auto tag = result.error().tag;
  const bool retryable_error = tag == ImageError::Tag::Unsupported || tag == ImageError::Tag::Decoding;
  const auto k = static_cast<ImageKind>(kind);
  const bool retryable_kind = k == ImageKind::Tiff || k == ImageKind::Ico || k == ImageKind::Dds ||
                              k == ImageKind::JpegXl || k == ImageKind::Jpeg2000;
  if (!retryable_error || !retryable_kind) return result;
  return decode_with_wic(bytes, kind, options, std::move(result.error()));
}

}  // namespace tlib::image
