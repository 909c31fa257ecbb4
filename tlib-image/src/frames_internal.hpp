// The frame iterators behind open_animation.
#pragma once

#include "decode_internal.hpp"
#include "tlib_image/frames.hpp"

namespace tlib::image {

std::unique_ptr<FrameIterator> open_gif_frames(ByteView source);
std::unique_ptr<FrameIterator> open_webp_frames(ByteView source);
std::unique_ptr<FrameIterator> open_apng_frames(ByteView source);

// Canvas sizes the frame decoders accept: the general decoders' allocation ceiling.
inline bool frame_canvas_fits(std::uint64_t w, std::uint64_t h) {
  const auto bytes = checked_mul(w, h, 4);
  return w > 0 && h > 0 && bytes && *bytes <= DECODER_ALLOC_LIMIT;
}

}  // namespace tlib::image
