// Target size and the choice of filter and alpha handling.
#include <cmath>

#include "core/resize.hpp"
#include "resize_rows.hpp"

namespace core {

namespace {

// Rounds half up and keeps the result within 1 to the largest 32-bit value, so no side of a target
// becomes zero: 2.5 gives 3 and 0.2 gives 1.
std::uint32_t q(double x) {
  const double r = std::floor(x + 0.5);
  if (!(r >= 1.0)) return 1;  // below 1, and NaN, become 1
  if (r >= 4294967295.0) return 4294967295u;
  return static_cast<std::uint32_t>(r);
}

// Looks at the fourth byte of each pixel, the alpha; an empty buffer counts as opaque.
bool all_opaque(std::span<const std::uint8_t> rgba) {
  for (std::size_t i = 3; i < rgba.size(); i += 4)
    if (rgba[i] != 255) return false;
  return true;
}

}  // namespace

// Colours gather over successive calls, so an image can be fed row by row. Once more than
// PALETTE_LIMIT distinct values are seen, many_ stays set and further pixels are not looked at.
void ColourCount::add(std::span<const std::uint8_t> rgba) {
  if (many_) return;
  if (seen_.empty()) seen_.reserve((PALETTE_LIMIT + 1) * 2);
  std::uint32_t previous = 0;
  bool have_previous = false;
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
    const std::uint32_t v = std::uint32_t{rgba[i]} | (std::uint32_t{rgba[i + 1]} << 8) |
                            (std::uint32_t{rgba[i + 2]} << 16) | (std::uint32_t{rgba[i + 3]} << 24);
    if (have_previous && v == previous) continue;  // runs are common in flat images
    previous = v;
    have_previous = true;
    seen_.insert(v);
    if (seen_.size() > PALETTE_LIMIT) {
      many_ = true;
      return;
    }
  }
}

void ColourCount::merge(const ColourCount& other) {
  if (many_) return;
  // Must be tested before the sets are joined: the other count stopped collecting when it reached
  // many, so its set does not hold all its colours.
  if (other.many_) {
    many_ = true;
    return;
  }
  // Colours found in both counts are inserted once, so the total is that of one count over all the
  // pixels.
  for (std::uint32_t v : other.seen_) {
    seen_.insert(v);
    if (seen_.size() > PALETTE_LIMIT) {
      many_ = true;
      return;
    }
  }
}

ResizeFilter opaque_resize_filter(bool enlarges, bool many_colours) {
  // Lanczos3 keeps a shrunk photograph sharp; Mitchell rings less on flat colours and enlargements.
  return !enlarges && many_colours ? ResizeFilter::Lanczos3 : ResizeFilter::Mitchell;
}

// The fixed side is taken as given and the other follows the aspect ratio: 4000 by 3000 in mode 1
// with size 800 gives 800 by 600. A size of zero or less falls through to the percentage, and
// nullopt means no resize was asked for. Width and height must not be zero, as they are divisors.
std::optional<ResizeTarget> resize_target(std::uint32_t width, std::uint32_t height, std::uint32_t mode,
                                          std::int32_t size, std::int32_t percent) {
  const double w = width, h = height;
  if (mode == 1 && size > 0) return ResizeTarget{static_cast<std::uint32_t>(size), q(h * size / w)};
  if (mode == 2 && size > 0) return ResizeTarget{q(w * size / h), static_cast<std::uint32_t>(size)};
  if (percent > 0) return ResizeTarget{q(w * percent / 100.0), q(h * percent / 100.0)};
  return std::nullopt;
}

ResizePlan choose_resize_plan(std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t height,
                              ResizeTarget target) {
  // Premultiplying weights each colour by its alpha, so the unseen colour of transparent pixels
  // does not bleed into visible edges.
  if (!all_opaque(rgba)) return {ResizeFilter::Mitchell, true};
  const bool enlarges = std::uint64_t{target.width} * target.height > std::uint64_t{width} * height;
  // An enlargement gets Mitchell whatever the colour count, so the count is skipped.
  if (enlarges) return {opaque_resize_filter(true, true), false};
  ColourCount colours;
  colours.add(rgba);
  return {opaque_resize_filter(false, colours.many()), false};
}

namespace {

// `full` is the size the target is worked out from: the image's own, or its size before the
// decoder reduced it.
tlib::image::ImageResult<void> resize_from(tlib::image::Bytes& pixels, std::uint32_t& width, std::uint32_t& height,
                                           ResizeTarget full, std::uint32_t mode, std::int32_t size,
                                           std::int32_t percent) {
  using tlib::image::ImageError;
  // Also keeps zero divisors away from resize_target.
  if (width == 0 || height == 0) return {};
  const auto target = resize_target(full.width, full.height, mode, size, percent);
  if (!target || (target->width == width && target->height == height)) return {};
  if (pixels.size() != std::uint64_t{width} * height * 4)
    return std::unexpected(ImageError::encoding("버퍼 길이가 맞지 않는다"));
  // Checked before the colours are counted and any output is allocated.
  if (std::uint64_t{target->width} * target->height > RESIZE_MAX_PIXELS)
    return std::unexpected(ImageError::limits(target->width, target->height));
  const ResizePlan plan = choose_resize_plan(pixels, width, height, *target);
  auto out = resample_rgba(pixels, width, height, *target, plan);
  if (!out) return std::unexpected(out.error());
  // The caller's buffer and dimensions change only from here on, together, so an error leaves the
  // image as it was.
  pixels = std::move(*out);
  width = target->width;
  height = target->height;
  return {};
}

}  // namespace

tlib::image::ImageResult<void> resize_pixels(tlib::image::Bytes& pixels, std::uint32_t& width,
                                             std::uint32_t& height, std::uint32_t mode, std::int32_t size,
                                             std::int32_t percent) {
  return resize_from(pixels, width, height, ResizeTarget{width, height}, mode, size, percent);
}

tlib::image::ImageResult<void> resize_image(tlib::image::DecodedImage& image, std::uint32_t mode, std::int32_t size,
                                            std::int32_t percent) {
  // For an image decoded at reduced size the target comes from the original size: 4000 by 3000
  // decoded as 1000 by 750 at 50 percent becomes 2000 by 1500, not 500 by 375.
  const ResizeTarget full = image.full_width && image.full_height ? ResizeTarget{image.full_width, image.full_height}
                                                                  : ResizeTarget{image.width, image.height};
  auto r = resize_from(image.pixels, image.width, image.height, full, mode, size, percent);
  if (r) image.full_width = image.full_height = 0;  // the image now has the size it was meant to have
  return r;
}

}  // namespace core
