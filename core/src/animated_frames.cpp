// The frame pipeline of the animated branch: pulls, limits, profile conversion, cancel, resize.
#include "core/animated_output.hpp"
#include "core/conv_options.hpp"
#include "core/resize.hpp"

namespace core {

using namespace tlib::image;

namespace {

// Each known tag comes back as Encoding, with the cause kept only in the text. retry_with_magick
// in convert.cpp answers false for that tag, so an error built here does not count as a reason to
// try ImageMagick.
ImageError frame_error(const ImageError& e) {
  switch (e.tag) {
    case ImageError::Tag::Io: return ImageError::encoding("파일을 읽지 못했다: " + e.message);
    case ImageError::Tag::Unsupported: return ImageError::encoding("풀지 못하는 형식: " + e.message);
    case ImageError::Tag::Decoding: return ImageError::encoding("이미지가 깨졌다: " + e.message);
    case ImageError::Tag::Limits:
      return ImageError::encoding("너무 크다: " + std::to_string(e.width) + "x" + std::to_string(e.height));
    case ImageError::Tag::Encoding: return ImageError::encoding("쓰지 못했다: " + e.message);
  }
  return ImageError::encoding(e.message);
}

}  // namespace

FrameSource FrameSource::still(DecodedImage image) {
  FrameSource s;
  s.still_image = std::move(image);
  return s;
}

FrameSource FrameSource::animation(std::unique_ptr<FrameIterator> frames, std::uint64_t max_pixels,
                                   std::uint32_t max_side, std::optional<Bytes> convert_icc) {
  FrameSource s;
  s.frames = std::move(frames);
  s.max_pixels = max_pixels;
  s.max_side = max_side;
  s.convert_icc = std::move(convert_icc);
  return s;
}

// One call gives one frame, and an empty optional means the end. A still is moved out and its slot
// reset on the first call, so the second call finds neither a still nor an iterator and ends.
ImageResult<std::optional<OutputFrame>> convert_frames(FrameSource& source, const ResizeRequest& resize) {
  OutputFrame frame;
  if (source.still_image) {
    DecodedImage image = std::move(*source.still_image);
    source.still_image.reset();
    frame = OutputFrame{RgbaBuffer{std::move(image.pixels), image.width, image.height}, 0, 0};
  } else {
    if (!source.frames) return std::optional<OutputFrame>{};
    std::optional<FrameItem> item = source.frames->next();
    if (!item) return std::optional<OutputFrame>{};
    ImageResult<OutputFrame> pulled = std::unexpected(ImageError::decoding("프레임"));
    if (*item) {
      AnimationFrame& f = **item;
      const std::uint64_t den = f.delay_denominator ? f.delay_denominator : 1;
      // The delay is a fraction of milliseconds, and a zero denominator counts as 1. Whole and
      // remainder are scaled apart to keep the products small: 100/3 gives 33,000,000 + 333,333 =
      // 33,333,333 ns.
      const std::uint64_t ns = f.delay_numerator / den * 1'000'000 + f.delay_numerator % den * 1'000'000 / den;
      const std::uint64_t w = f.width, h = f.height;
      // Sides are widened to 64 bits first, so 65536 x 65536 cannot wrap to 0 and pass. A frame
      // exactly at a limit is accepted.
      if (w == 0 || h == 0 || w > source.max_side || h > source.max_side || w * h > source.max_pixels) {
        pulled = std::unexpected(ImageError::limits(f.width, f.height));
      } else {
        if (source.convert_icc) convert_icc_to_srgb(f.pixels, *source.convert_icc);
        pulled = OutputFrame{RgbaBuffer{std::move(f.pixels), f.width, f.height}, ns / 1'000'000'000,
                             std::uint32_t(ns % 1'000'000'000)};
      }
    } else {
      pulled = std::unexpected(item->error());
    }
    // Cancel is tested before the pull's own error, so a cancelled run reports the cancel even
    // when this frame also failed.
    if (cancel_requested()) return std::unexpected(ImageError::encoding("취소"));
    if (!pulled) return std::unexpected(frame_error(pulled.error()));
    frame = std::move(*pulled);
  }
  // True on the still path only, where the slot was just emptied and there is no iterator;
  // animation frames had their cancel test above.
  if (source.still_image || !source.frames) {
    if (cancel_requested()) return std::unexpected(ImageError::encoding("취소"));
  }
  RgbaBuffer& b = frame.buffer;
  if (auto r = resize_pixels(b.pixels, b.width, b.height, resize.mode, resize.size, resize.percent); !r) {
    return std::unexpected(r.error());
  }
  return std::optional<OutputFrame>(std::move(frame));
}

}  // namespace core
