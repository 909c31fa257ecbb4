// Animation frame sources over animated PNG, GIF and WebP inputs, and the animated writers'
// pieces the engine builds its animated output from.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "tlib_image/image.hpp"

struct WebPAnimEncoder;

namespace tlib::image {

// The whole canvas after the frame was composed, at (0, 0), with its display time.
struct AnimationFrame {
  Bytes pixels;  // width * height * 4, straight RGBA
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint64_t delay_numerator = 0;    // milliseconds, as numerator / denominator
  std::uint64_t delay_denominator = 1;
};

using FrameItem = ImageResult<AnimationFrame>;

// Yields each frame once; after an error item or the end the caller stops.
class FrameIterator {
 public:
  virtual ~FrameIterator() = default;
  virtual std::optional<FrameItem> next() = 0;
};

// PNG (only when animated), GIF (always) or WebP (only when animated); nothing otherwise.
// Opening errors are not reported.
std::unique_ptr<FrameIterator> open_animation(ImageKind kind, Bytes source);
// The iterator, or Decoding "프레임" when there is none.
ImageResult<std::unique_ptr<FrameIterator>> decoder_or_frame_error(std::unique_ptr<FrameIterator> frames);
// The single-image decoder's ICC profile, without decoding pixels; none on any error.
std::optional<Bytes> decoder_icc_profile(ImageKind kind, ByteView source);

// Animated GIF output: frames at (0, 0) with their delays, infinite repetition.
struct GifAnimationFrame {
  RgbaBuffer buffer;
  std::uint64_t seconds = 0;
  std::uint32_t nanoseconds = 0;
};
// Pulls frames until nothing is returned; the first error item ends the file with that error.
ImageResult<Bytes> encode_gif_animation(const std::function<std::optional<ImageResult<GifAnimationFrame>>()>& next);

// Also declared beside the encoders: the buffer check every encoder runs, profile embedding
// and the animation encoder's error text.
ImageResult<void> check_buffer_len(const RgbaBuffer& buffer);
Bytes embed_webp_icc(Bytes webp, ByteView icc, std::uint32_t width, std::uint32_t height, bool alpha);
ImageError webp_error(WebPAnimEncoder* encoder);

}  // namespace tlib::image
