// Animated output: GIF through the GIF writer, WebP through libwebp's animation encoder, each fed
// one whole-canvas frame at a time so that a long animation never sits in memory decoded.
#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "encode_gif.hpp"
#include "encode_webp.hpp"
#include "tlib_image/frames.hpp"
#include "writers.hpp"

namespace tlib::image {

namespace {

// Pulls finished frames one by one and feeds them to the encoder for the chosen format. An error
// from the source or an encoder ends the run and is returned instead of partial output. The two
// paths treat a colour profile differently: GIF converts the pixels to sRGB, while WebP leaves
// them alone and embeds the profile. WebP also needs running timestamps, so durations are summed
// along the way.
constexpr std::uint32_t WEBP_MAX_SIDE = 16383;
// The largest signed 32-bit value, because libwebp takes timestamps as int.
constexpr std::uint64_t MAX_TIMESTAMP_MS = 2147483647;

struct EncoderDeleter {
  void operator()(WebPAnimEncoder* e) const { WebPAnimEncoderDelete(e); }
};

// An ICC header names its colour space in bytes 16 to 19, hence the minimum of 20.
bool is_rgb_profile(ByteView icc) { return icc.size() >= 20 && std::memcmp(icc.data() + 16, "RGB ", 4) == 0; }

std::uint64_t duration_ms(const OutputFrame& f) {
  // Tested before multiplying, so that seconds * 1000 cannot wrap. Below, a partial millisecond is
  // dropped: 1,999,999 ns gives 1 ms.
  if (f.seconds > MAX_TIMESTAMP_MS / 1000) return MAX_TIMESTAMP_MS;
  return std::min<std::uint64_t>(f.seconds * 1000 + f.nanoseconds / 1'000'000, MAX_TIMESTAMP_MS);
}

// libwebp's animation encoder takes a transparent pixel that still carries a colour for "keep
// what was there" and blends it over the frame before: an opaque frame would show through.
void clear_hidden_colour(Bytes& rgba) {
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
    if (rgba[i + 3] == 0) rgba[i] = rgba[i + 1] = rgba[i + 2] = 0;
}

ImageResult<Bytes> encode_gif_frames(const OutputFramePull& pull, std::optional<ByteView> icc) {
  // The callback has three outcomes: a failed result carries an error, nullopt marks the end, and
  // otherwise a frame is handed over.
  return encode_gif_animation([&]() -> std::optional<ImageResult<GifFrame>> {
    auto next = pull();
    if (!next) return ImageResult<GifFrame>(std::unexpected(next.error()));
    if (!*next) return std::nullopt;
    OutputFrame& f = **next;
    // The length is checked before the colour conversion touches the pixels.
    if (auto ok = check_buffer_len(f.buffer); !ok) return ImageResult<GifFrame>(std::unexpected(ok.error()));
    // GIF carries no profile, so the colours are made sRGB first.
    if (icc) convert_icc_to_srgb(f.buffer.pixels, *icc);
    // Moves the pixels out of the pulled frame, so f.buffer must not be used afterwards.
    return ImageResult<GifFrame>(GifFrame{std::move(f.buffer), f.seconds, f.nanoseconds});
  });
}

ImageResult<Bytes> encode_webp_frames(const OutputFramePull& pull, bool lossless, std::uint8_t quality,
                                      std::optional<ByteView> icc) {
  WebPConfig config;
  if (!WebPConfigPreset(&config, WEBP_PRESET_DEFAULT, float(quality))) {
    return std::unexpected(ImageError::encoding("WebPConfig"));
  }
  // For lossless output libwebp reads the quality set above as compression effort, not as loss.
  config.lossless = lossless ? 1 : 0;
  std::unique_ptr<WebPAnimEncoder, EncoderDeleter> enc;
  std::uint32_t canvas_w = 0, canvas_h = 0;
  std::uint64_t timestamp = 0;
  for (;;) {
    auto next = pull();
    if (!next) return std::unexpected(next.error());
    if (!*next) break;
    OutputFrame& f = **next;
    RgbaBuffer& buffer = f.buffer;
    if (auto ok = check_buffer_len(buffer); !ok) return std::unexpected(ok.error());
    clear_hidden_colour(buffer.pixels);
    // Has to come before the int casts below. The first frame also fixes the canvas size, and
    // later frames must match it exactly.
    if (buffer.width > WEBP_MAX_SIDE || buffer.height > WEBP_MAX_SIDE)
      return std::unexpected(ImageError::limits(buffer.width, buffer.height));
    if (!enc) {
      WebPAnimEncoderOptions opts;
      if (!WebPAnimEncoderOptionsInit(&opts)) return std::unexpected(ImageError::encoding("WebPAnimEncoderOptions"));
      // Zero means the animation repeats without end.
      opts.anim_params.loop_count = 0;
      enc.reset(WebPAnimEncoderNew(int(buffer.width), int(buffer.height), &opts));
      if (!enc) return std::unexpected(ImageError::encoding("WebPAnimEncoderNew"));
      canvas_w = buffer.width, canvas_h = buffer.height;
    }
    if (buffer.width != canvas_w || buffer.height != canvas_h) {
      return std::unexpected(ImageError::encoding(
          "프레임 크기 " + std::to_string(buffer.width) + "x" + std::to_string(buffer.height) + " ≠ " +
          std::to_string(canvas_w) + "x" + std::to_string(canvas_h)));
    }
    WebPPicture pic;
    if (!WebPPictureInit(&pic)) return std::unexpected(ImageError::encoding("WebPPicture"));
    // Must be set before the import, so that the pixels are stored as ARGB and not converted to
    // YUV.
    pic.use_argb = 1;
    pic.width = int(buffer.width);
    pic.height = int(buffer.height);
    const bool imported = WebPPictureImportRGBA(&pic, buffer.pixels.data(), int(buffer.width) * 4) != 0;
    // The timestamp is the frame's start, not its length. Frames of 100 and 50 ms are added at 0
    // and 100, and the closing call passes 150.
    const bool added = imported && WebPAnimEncoderAdd(enc.get(), &pic, int(timestamp), &config) != 0;
    // The picture is freed before the result is looked at, so that success and failure both
    // release it.
    WebPPictureFree(&pic);
    if (!added) return std::unexpected(webp_error(enc.get()));
    // The cap keeps the int cast in range and the timestamps from running backwards.
    timestamp = std::min<std::uint64_t>(timestamp + duration_ms(f), MAX_TIMESTAMP_MS);
  }
  if (!enc) return std::unexpected(ImageError::encoding("프레임 없음"));
  // A null picture ends the stream; its timestamp is what gives the last frame its duration.
  if (!WebPAnimEncoderAdd(enc.get(), nullptr, int(timestamp), nullptr)) return std::unexpected(webp_error(enc.get()));
  WebPData data;
  WebPDataInit(&data);
  if (!WebPAnimEncoderAssemble(enc.get(), &data)) return std::unexpected(webp_error(enc.get()));
  // The assembled bytes belong to libwebp, so they are copied before WebPDataClear frees them.
  Bytes out(data.bytes, data.bytes + data.size);
  WebPDataClear(&data);
  // A profile that is not for RGB data, such as a grey one, is left out, since the stored pixels
  // are RGB.
  if (icc && is_rgb_profile(*icc)) return embed_webp_icc(std::move(out), *icc, canvas_w, canvas_h, true);
  return out;
}

}  // namespace

ImageResult<Bytes> encode_animation(const OutputFramePull& pull, EncodeFormat format, std::optional<ByteView> icc) {
  switch (format.tag()) {
    case EncodeTag::Gif: return encode_gif_frames(pull, icc);
    case EncodeTag::WebpLossy: return encode_webp_frames(pull, false, format.quality(), icc);
    case EncodeTag::WebpLossless: return encode_webp_frames(pull, true, format.quality(), icc);
    default: return std::unexpected(ImageError::encoding("no animated form of output format " +
                                                         std::to_string(format.value & 0xFF)));
  }
}

}  // namespace tlib::image
