// The animated branch of the built-in path: frames of an animated PNG, GIF or WebP, resized one
// at a time and handed to the image layer's animated GIF or WebP writer.
#pragma once

#include <memory>
#include <optional>

#include "tlib_image/frames.hpp"
#include "tlib_image/image.hpp"

namespace core {

// What the frame pipeline pulls from: one still image, taken once, or an animation.
class FrameSource {
 public:
  static FrameSource still(tlib::image::DecodedImage image);
  static FrameSource animation(std::unique_ptr<tlib::image::FrameIterator> frames, std::uint64_t max_pixels,
                               std::uint32_t max_side, std::optional<tlib::image::Bytes> convert_icc);

  std::optional<tlib::image::DecodedImage> still_image;
  std::unique_ptr<tlib::image::FrameIterator> frames;
  std::uint64_t max_pixels = 0;
  std::uint32_t max_side = 0;
  std::optional<tlib::image::Bytes> convert_icc;  // frames are converted to sRGB with it
};

struct ResizeRequest {
  std::uint32_t mode = 0;
  std::int32_t size = 0;
  std::int32_t percent = 0;
};

// One pull: the end (nothing), the next resized frame, or an error.
tlib::image::ImageResult<std::optional<tlib::image::OutputFrame>> convert_frames(FrameSource& source,
                                                                                 const ResizeRequest& resize);

// For an animation-capable target: the animated file when `bytes` (of `kind`) yields two
// frames, none when it is no animation (the still path then takes it).
std::optional<tlib::image::ImageResult<tlib::image::Bytes>> convert_if_animated(
    tlib::image::ByteView bytes, tlib::image::ImageKind kind, tlib::image::EncodeFormat format, bool keep_icc,
    std::uint64_t max_pixels, std::uint32_t max_side, const ResizeRequest& resize);

}  // namespace core
