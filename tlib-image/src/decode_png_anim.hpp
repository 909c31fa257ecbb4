// Animated PNG test: whether the file yields a second decodable frame.
#pragma once

#include "decode_internal.hpp"

namespace tlib::image {

ImageResult<NativeImage> decode_png_still(ByteView bytes, const DecodeOptions& options);
bool png_is_animated(ByteView bytes, const DecodeOptions& options);

}  // namespace tlib::image
