// Animated output: the animation test on frames that are then used, not decoded again, and the
// profile each frame is converted with or carries.
#include "core/animated_output.hpp"

namespace core {

using namespace tlib::image;

namespace {

bool can_animate(ImageKind kind) { return kind == ImageKind::Png || kind == ImageKind::Gif || kind == ImageKind::WebP; }

// The frames already taken to learn that the source is animated, then the rest.
class HeldFrames final : public FrameIterator {
 public:
  HeldFrames(std::unique_ptr<FrameIterator> rest, FrameItem first, FrameItem second)
      : rest_(std::move(rest)), held_{std::move(first), std::move(second)} {}
  std::optional<FrameItem> next() override {
    if (taken_ < 2) return std::move(held_[taken_++]);
    return rest_->next();
  }

 private:
  std::unique_ptr<FrameIterator> rest_;
  FrameItem held_[2];
  int taken_ = 0;
};

}  // namespace

std::optional<ImageResult<Bytes>> convert_if_animated(ByteView bytes, ImageKind kind, EncodeFormat format,
                                                      bool keep_icc, std::uint64_t max_pixels,
                                                      std::uint32_t max_side, const ResizeRequest& resize) {
  if (!can_animate(kind)) return std::nullopt;
  auto frames = open_animation(kind, bytes);
  if (!frames) return std::nullopt;
  auto first = frames->next();
  if (!first || !*first) return std::nullopt;
  auto second = frames->next();
  // One frame, or a second that does not decode: a still image as far as output goes.
  if (!second || !*second) return std::nullopt;

  std::optional<Bytes> embed_icc, convert_icc;
  if (auto icc = decoder_icc_profile(kind, bytes)) {
    if (keep_icc && icc_is_rgb_or_gray(*icc)) {
      embed_icc = std::move(icc);
    } else {
      convert_icc = std::move(icc);
    }
  }
  FrameSource source = FrameSource::animation(
      std::make_unique<HeldFrames>(std::move(frames), std::move(*first), std::move(*second)), max_pixels, max_side,
      std::move(convert_icc));
  const OutputFramePull pull = [&] { return convert_frames(source, resize); };
  std::optional<ByteView> icc;
  if (embed_icc) icc = ByteView(*embed_icc);
  return encode_animation(pull, format, icc);
}

}  // namespace core
