// The libraries behind the system decoder. Each gives an image, Limits, or nothing when it
// cannot read the input (the caller's prior error then stands).
#pragma once

#include "decode_internal.hpp"

namespace tlib::image {

struct SystemImage {
  Bytes rgba;  // already oriented
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::optional<Bytes> icc;
};

bool heif_can_read(ByteView bytes);
ImageResult<std::optional<SystemImage>> read_with_libheif(ByteView bytes, const DecodeOptions& options);
ImageResult<std::optional<SystemImage>> read_with_libraw(ByteView bytes, const DecodeOptions& options);

}  // namespace tlib::image
