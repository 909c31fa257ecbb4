// What both GIF paths (the still decode and the frame iterator) share on top of giflib.
#pragma once

#include <gif_lib.h>

#include "decode_internal.hpp"

namespace tlib::image {

// The bytes giflib reads from memory; `pos` advances as it reads.
struct GifSource {
  ByteView bytes;
  std::size_t pos = 0;
};

// giflib's input function over the GifSource in UserData.
int read_gif_source(GifFileType* gif, GifByteType* out, int len);

ImageError gif_error(int code);

// Reads the rows of the image just described (after DGifGetImageDesc) and paints its pixels on a
// w x h RGBA canvas; pixels outside the canvas and those of the transparent index are skipped.
ImageResult<void> paint_gif_image(GifFileType* gif, std::span<std::uint8_t> canvas, std::uint64_t w,
                                  std::uint64_t h, int transparent);

}  // namespace tlib::image
