// Animated WebP frames through libwebp's animation decoder, which composes the canvas itself.
#include <webp/decode.h>
#include <webp/demux.h>

#include "frames_internal.hpp"

namespace tlib::image {

namespace {

// Owns the decoder it is given and yields one whole canvas per call. A failure is reported once as
// an error item; after that, as after the last frame, the result is nullopt.
class WebpFrames final : public FrameIterator {
 public:
  WebpFrames(ByteView source, WebPAnimDecoder* dec, WebPAnimInfo info)
      : source_(source), dec_(dec), info_(info) {}
  ~WebpFrames() override { WebPAnimDecoderDelete(dec_); }

  std::optional<FrameItem> next() override {
    if (done_ || !WebPAnimDecoderHasMoreFrames(dec_)) return std::nullopt;
    std::uint8_t* buf = nullptr;
    int timestamp = 0;
    if (!WebPAnimDecoderGetNext(dec_, &buf, &timestamp) || !buf) {
      done_ = true;
      return FrameItem(std::unexpected(ImageError::decoding("WebP: frame " + std::to_string(index_) + " is corrupt")));
    }
    // Counted only after a successful decode, so the error text above names the zero-based frame
    // that failed.
    ++index_;
    // Widened to 64 bits before multiplying; four bytes per pixel matches the MODE_RGBA output
    // chosen at opening.
    const std::uint64_t bytes = std::uint64_t{info_.canvas_width} * info_.canvas_height * 4;
    try {
      // The decoder owns buf and reuses it on the next call, so the pixels are copied. Its
      // timestamps mark where a frame ends: 100 then 250 give durations of 100 and 150, and a step
      // backwards gives 0.
      AnimationFrame f{Bytes(buf, buf + bytes), info_.canvas_width, info_.canvas_height,
                       std::uint64_t(std::max(timestamp - previous_, 0)), 1};
      previous_ = timestamp;
      return FrameItem(std::move(f));
    } catch (const std::bad_alloc&) {
      done_ = true;
      return FrameItem(std::unexpected(ImageError::decoding("out of memory")));
    }
  }

 private:
  ByteView source_;  // the decoder reads from it until it is deleted
  WebPAnimDecoder* dec_;
  WebPAnimInfo info_;
  int previous_ = 0;
  int index_ = 0;
  bool done_ = false;
};

}  // namespace

std::unique_ptr<FrameIterator> open_webp_frames(ByteView source) {
  WebPBitstreamFeatures features;
  if (WebPGetFeatures(source.data(), source.size(), &features) != VP8_STATUS_OK || !features.has_animation) {
    return nullptr;
  }
  WebPAnimDecoderOptions opts;
  if (!WebPAnimDecoderOptionsInit(&opts)) return nullptr;
  opts.color_mode = MODE_RGBA;
  opts.use_threads = 0;
  const WebPData data{source.data(), source.size()};
  WebPAnimDecoder* dec = WebPAnimDecoderNew(&data, &opts);
  if (!dec) return nullptr;
  WebPAnimInfo info;
  if (!WebPAnimDecoderGetInfo(dec, &info) || !frame_canvas_fits(info.canvas_width, info.canvas_height)) {
    // No WebpFrames owns the decoder yet, so this exit must delete it.
    WebPAnimDecoderDelete(dec);
    return nullptr;
  }
  return std::make_unique<WebpFrames>(source, dec, info);
}

}  // namespace tlib::image
