// GIF output over giflib, for stills and for the frames of an animation.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>

#include "tlib_image/image.hpp"

namespace tlib::image {

struct GifFrame {
  RgbaBuffer buffer;
  std::uint64_t seconds = 0;      // display duration
  std::uint32_t nanoseconds = 0;
};

// Writes frames one after another; the header goes out with the first frame, whose size becomes
// the canvas. Every frame is placed at (0, 0) and must fit the canvas. No loop count is written.
class GifWriter {
 public:
  GifWriter();
  ~GifWriter();
  GifWriter(const GifWriter&) = delete;
  GifWriter& operator=(const GifWriter&) = delete;

  ImageResult<void> add(const GifFrame& frame);
  ImageResult<void> add(const RgbaBuffer& pixels, std::uint64_t seconds, std::uint32_t nanoseconds);
  // Writes the trailer and hands over the file; the writer is spent afterwards.
  ImageResult<Bytes> finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The whole file from a sequence of frames; the first error item ends it with that error.
ImageResult<Bytes> encode_gif(std::span<const ImageResult<GifFrame>> frames);
// The same over frames pulled one at a time until the source returns nothing.
ImageResult<Bytes> encode_gif(const std::function<std::optional<ImageResult<GifFrame>>()>& next_frame);
// The same with the block that repeats the animation forever.
ImageResult<Bytes> encode_gif_animation(const std::function<std::optional<ImageResult<GifFrame>>()>& next_frame);

}  // namespace tlib::image
