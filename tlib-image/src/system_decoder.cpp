// The system decoder stand-in and the second-try rule around it.
#include "decode_internal.hpp"
#include "system_decoder_kinds.hpp"

namespace tlib::image {

// libheif for HEIC and AVIF, libraw for camera RAW; inputs of no kind are offered to both.
// There is no second TIFF, ICO, DDS, JPEG XL or JPEG 2000 decoder, so for those (and PSD) the
// caller's own error is what the user sees.
ImageResult<DecodedImage> decode_with_wic(ByteView bytes, std::uint8_t kind, const DecodeOptions& options,
                                          ImageError prior) {
  const auto k = static_cast<ImageKind>(kind);
  ImageResult<std::optional<SystemImage>> read = std::optional<SystemImage>{};
  if (k == ImageKind::Heic || k == ImageKind::Avif || (kind == KIND_NONE && heif_can_read(bytes))) {
    read = read_with_libheif(bytes, options);
  } else if (k == ImageKind::Raw || kind == KIND_NONE) {
    read = read_with_libraw(bytes, options);
  }
  if (!read) return std::unexpected(std::move(read.error()));  // Limits
  if (!*read) return std::unexpected(std::move(prior));
  SystemImage& img = **read;
  DecodedImage out;
  out.icc = apply_icc_profile(img.rgba, std::move(img.icc), options.keep_icc);
  out.pixels = std::move(img.rgba);
  out.width = img.width;
  out.height = img.height;
  out.compression = source_compression(kind, bytes);
  out.kind = kind;
  return out;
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
