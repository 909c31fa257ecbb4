// Animation frame sources over animated PNG, GIF and WebP inputs, and the animated GIF and
// WebP writers fed one frame at a time.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "tlib_image/image.hpp"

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
// Opening errors are not reported. The iterator reads from `source`, which must outlive it.
std::unique_ptr<FrameIterator> open_animation(ImageKind kind, ByteView source);
// A temporary would be gone before the iterator reads it.
std::unique_ptr<FrameIterator> open_animation(ImageKind kind, Bytes&& source) = delete;
// The iterator, or Decoding "프레임" when there is none.
ImageResult<std::unique_ptr<FrameIterator>> decoder_or_frame_error(std::unique_ptr<FrameIterator> frames);
// The single-image decoder's ICC profile, without decoding pixels; none on any error.
std::optional<Bytes> decoder_icc_profile(ImageKind kind, ByteView source);

// One frame of animated output: the whole canvas with its display time.
struct OutputFrame {
  RgbaBuffer buffer;
  std::uint64_t seconds = 0;
  std::uint32_t nanoseconds = 0;
};
// One pull: the end (nothing), the next frame, or an error that ends the file with it.
using OutputFramePull = std::function<ImageResult<std::optional<OutputFrame>>()>;

// An animated GIF or WebP (lossy or lossless, by the format's tag) from the pulled frames,
// repeating forever. `icc` is the frames' profile: WebP embeds an RGB one, GIF (which carries
// none) has the frames converted to sRGB through it first.
ImageResult<Bytes> encode_animation(const OutputFramePull& pull, EncodeFormat format, std::optional<ByteView> icc);

}  // namespace tlib::image
