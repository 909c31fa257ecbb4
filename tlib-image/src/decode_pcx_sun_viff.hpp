// The system's own readers for PCX, Sun raster and VIFF, and the result they share.
#pragma once

#include "decode_internal.hpp"

namespace tlib::image {

ImageResult<DecodedImage> decode_pcx(ByteView bytes, const DecodeOptions& options);
ImageResult<DecodedImage> decode_sun_raster(ByteView bytes, const DecodeOptions& options);
ImageResult<DecodedImage> decode_viff(ByteView bytes, const DecodeOptions& options);

// Lossless, no profile, layout not reported.
inline DecodedImage own_reader_result(Bytes rgba, std::uint64_t w, std::uint64_t h, ImageKind kind) {
  DecodedImage out;
  out.pixels = std::move(rgba);
  out.width = static_cast<std::uint32_t>(w);
  out.height = static_cast<std::uint32_t>(h);
  out.compression = SourceCompression::Lossless;
  out.kind = static_cast<std::uint8_t>(kind);
  return out;
}

}  // namespace tlib::image
