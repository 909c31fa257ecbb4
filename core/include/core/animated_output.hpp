// The animated branch of the built-in path: frames of an animated PNG, GIF or WebP, resized one
// at a time and written as an animated GIF or WebP.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "tlib_image/frames.hpp"
#include "tlib_image/image.hpp"

namespace core {

// A resized frame with its display time (0 for a still image).
struct Frame {
  tlib::image::Bytes pixels;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint64_t seconds = 0;
  std::uint32_t nanoseconds = 0;
};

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
tlib::image::ImageResult<std::optional<Frame>> convert_frames(FrameSource& source, const ResizeRequest& resize);

// Whether an input of this kind yields two frames (only PNG, GIF and WebP can).
bool source_is_animated(const std::filesystem::path& source, tlib::image::ImageKind kind);

// The animated targets (WebP lossy or lossless, GIF) for an input found animated: the frames,
// or a single-frame file when only one frame turns up.
tlib::image::ImageResult<tlib::image::Bytes> convert_animated(const std::filesystem::path& source,
                                                              tlib::image::ImageKind kind,
                                                              tlib::image::EncodeFormat format, bool keep_icc,
                                                              std::uint64_t max_pixels, std::uint32_t max_side,
                                                              const ResizeRequest& resize);

// The writers over a pull function that gives the end, a frame or an error.
using FramePull = std::function<tlib::image::ImageResult<std::optional<Frame>>()>;
tlib::image::ImageResult<tlib::image::Bytes> write_animated_gif(const FramePull& pull,
                                                                const std::optional<tlib::image::Bytes>& embed_icc);
tlib::image::ImageResult<tlib::image::Bytes> write_animated_webp(const FramePull& pull, bool lossless,
                                                                 std::uint8_t quality,
                                                                 const std::optional<tlib::image::Bytes>& embed_icc);

}  // namespace core
