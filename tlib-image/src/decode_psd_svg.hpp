// The PSD and SVG paths, which return to the caller without the system decoder's second try.
#pragma once

#include "decode_internal.hpp"

namespace tlib::image {

// Limits, an image, or nothing when the file was not read (it goes on to the general path).
ImageResult<std::optional<DecodedImage>> decode_psd(ByteView bytes, const DecodeOptions& options);
// Removes the white matte of a composite pixel channel; alpha 0 and 255 leave it as it is.
std::uint8_t unmatte_from_white(std::uint8_t c, std::uint8_t a);

ImageResult<DecodedImage> decode_svg(ByteView bytes, const DecodeOptions& options);
// Premultiplied channel to straight: min(255, (c*255 + a/2) / a) for alpha 1..254.
std::uint8_t unpremultiply(std::uint8_t c, std::uint8_t a);

}  // namespace tlib::image
