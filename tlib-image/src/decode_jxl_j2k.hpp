// The JPEG XL and JPEG 2000 paths and the result they share.
#pragma once

#include "decode_internal.hpp"

namespace tlib::image {

ImageResult<DecodedImage> decode_jxl(ByteView bytes, const DecodeOptions& options);
ImageResult<DecodedImage> decode_j2k(ByteView bytes, const DecodeOptions& options);

// 8-bit RGBA with its layout and profile, finished like every platform decoder's image.
inline DecodedImage finish_platform_image(Bytes rgba, std::uint32_t w, std::uint32_t h, std::string pixel_format,
                                          std::optional<Bytes> icc, ImageKind kind, const DecodeOptions& options) {
  DecodedImage out;
  out.icc = apply_icc_profile(rgba, std::move(icc), options.keep_icc);
  out.pixels = std::move(rgba);
  out.width = w;
  out.height = h;
  out.pixel_format = std::move(pixel_format);
  out.compression = SourceCompression::Unknown;
  out.kind = static_cast<std::uint8_t>(kind);
  return out;
}

}  // namespace tlib::image
