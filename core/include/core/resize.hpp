// Scaling decoded images to the size the options ask for (Mitchell or Lanczos3, separable).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include "tlib_image/image.hpp"

namespace core {

enum class ResizeFilter : std::uint8_t { Mitchell, Lanczos3 };

struct ResizeTarget {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// New size for mode 1 (width), mode 2 (height) or a percentage; none: no resize asked.
std::optional<ResizeTarget> resize_target(std::uint32_t width, std::uint32_t height, std::uint32_t mode,
                                          std::int32_t size, std::int32_t percent);

// Filter and alpha handling picked from the pixels (exactly width*height*4 bytes).
struct ResizePlan {
  ResizeFilter filter = ResizeFilter::Mitchell;
  bool premultiply = false;
};
ResizePlan choose_resize_plan(std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t height,
                              ResizeTarget target);

// Resamples the whole image into a new width*height*4 buffer (straight alpha in and out).
tlib::image::ImageResult<tlib::image::Bytes> resample_rgba(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                                           std::uint32_t height, ResizeTarget target,
                                                           ResizePlan plan);

// Output images larger than this many pixels are refused (the decoders' own limit).
inline constexpr std::uint64_t RESIZE_MAX_PIXELS = 0x10000000;

// Resizes in place; the image is untouched on failure or when no resize is needed.
tlib::image::ImageResult<void> resize_pixels(tlib::image::Bytes& pixels, std::uint32_t& width, std::uint32_t& height,
                                             std::uint32_t mode, std::int32_t size, std::int32_t percent);
// Decodes a JPEG and resizes it in bands of output rows, each with its own decompressor, without
// a canvas of the source's size; the pixels and report are those of the decode then resize_image.
// None when the file is not one for this or needs no resize: the caller decodes it whole.
std::optional<tlib::image::ImageResult<tlib::image::DecodedImage>> resize_jpeg_in_bands(
    tlib::image::ByteView bytes, const tlib::image::DecodeOptions& options, std::uint32_t mode, std::int32_t size,
    std::int32_t percent);
// The target follows from the image's full size when the decoder gave it reduced.
tlib::image::ImageResult<void> resize_image(tlib::image::DecodedImage& image, std::uint32_t mode, std::int32_t size,
                                            std::int32_t percent);

}  // namespace core
