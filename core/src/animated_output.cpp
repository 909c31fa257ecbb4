// Animated output: the animation test, the frame and profile sources, and the GIF and WebP
// animation writers fed one frame at a time.
#include <webp/encode.h>
#include <webp/mux.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>

#include "core/animated_output.hpp"

namespace core {

namespace fs = std::filesystem;
using namespace tlib::image;

namespace {

constexpr std::uint32_t GIF_MAX_SIDE = 65535;
constexpr std::uint32_t WEBP_MAX_SIDE = 16383;
constexpr std::uint64_t MAX_TIMESTAMP = 2147483647;

std::optional<Bytes> read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  Bytes b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return std::nullopt;
  return b;
}

bool can_animate(ImageKind kind) { return kind == ImageKind::Png || kind == ImageKind::Gif || kind == ImageKind::WebP; }

struct EncoderDeleter {
  void operator()(WebPAnimEncoder* e) const { WebPAnimEncoderDelete(e); }
};

}  // namespace

bool source_is_animated(const fs::path& source, ImageKind kind) {
  if (!can_animate(kind)) return false;
  auto bytes = read_file(source);
  if (!bytes) return false;
  auto frames = open_animation(kind, std::move(*bytes));
  if (!frames) return false;
  auto first = frames->next();
  if (!first || !*first) return false;
  auto second = frames->next();
  return second && *second;
}

ImageResult<Bytes> write_animated_gif(const FramePull& pull, const std::optional<Bytes>& embed_icc) {
  std::optional<ImageError> failure;
  auto file = encode_gif_animation([&]() -> std::optional<ImageResult<GifAnimationFrame>> {
    auto next = pull();
    if (!next) return ImageResult<GifAnimationFrame>(std::unexpected(next.error()));
    if (!*next) return std::nullopt;
    Frame& f = **next;
    // GIF carries no profile, so the colours are made sRGB first.
    if (embed_icc) convert_icc_to_srgb(f.pixels, *embed_icc);
    RgbaBuffer buffer{std::move(f.pixels), f.width, f.height};
    if (auto ok = check_buffer_len(buffer); !ok) return ImageResult<GifAnimationFrame>(std::unexpected(ok.error()));
    if (f.width > GIF_MAX_SIDE || f.height > GIF_MAX_SIDE) {
      return ImageResult<GifAnimationFrame>(std::unexpected(ImageError::limits(f.width, f.height)));
    }
    for (std::size_t i = 3; i < buffer.pixels.size(); i += 4) buffer.pixels[i] = buffer.pixels[i] >= 128 ? 255 : 0;
    if (buffer.pixels.size() < std::uint64_t{f.width} * 4 * f.height) {
      return ImageResult<GifAnimationFrame>(std::unexpected(ImageError::encoding("GIF 버퍼")));
    }
    return ImageResult<GifAnimationFrame>(GifAnimationFrame{std::move(buffer), f.seconds, f.nanoseconds});
  });
  return file;
}

ImageResult<Bytes> write_animated_webp(const FramePull& pull, bool lossless, std::uint8_t quality,
                                       const std::optional<Bytes>& embed_icc) {
  WebPConfig config;
  if (!WebPConfigPreset(&config, WEBP_PRESET_DEFAULT, float(quality))) {
    return std::unexpected(ImageError::encoding("WebPConfig"));
  }
  config.lossless = lossless ? 1 : 0;
  std::unique_ptr<WebPAnimEncoder, EncoderDeleter> enc;
  std::uint32_t canvas_w = 0, canvas_h = 0;
  std::uint64_t timestamp = 0;
  for (;;) {
    auto next = pull();
    if (!next) return std::unexpected(next.error());
    if (!*next) break;
    Frame& f = **next;
    RgbaBuffer buffer{std::move(f.pixels), f.width, f.height};
    if (auto ok = check_buffer_len(buffer); !ok) return std::unexpected(ok.error());
    if (f.width > WEBP_MAX_SIDE || f.height > WEBP_MAX_SIDE) return std::unexpected(ImageError::limits(f.width, f.height));
    if (!enc) {
      WebPAnimEncoderOptions opts;
      if (!WebPAnimEncoderOptionsInit(&opts)) return std::unexpected(ImageError::encoding("WebPAnimEncoderOptions"));
      opts.anim_params.loop_count = 0;
      enc.reset(WebPAnimEncoderNew(int(f.width), int(f.height), &opts));
      if (!enc) return std::unexpected(ImageError::encoding("WebPAnimEncoderNew"));
      canvas_w = f.width, canvas_h = f.height;
    }
    if (f.width != canvas_w || f.height != canvas_h) {
      return std::unexpected(ImageError::encoding("프레임 크기 " + std::to_string(f.width) + "x" + std::to_string(f.height) +
                                                  " ≠ " + std::to_string(canvas_w) + "x" + std::to_string(canvas_h)));
    }
    WebPPicture pic;
    if (!WebPPictureInit(&pic)) return std::unexpected(ImageError::encoding("WebPPicture"));
    pic.use_argb = 1;
    pic.width = int(f.width);
    pic.height = int(f.height);
    const bool imported = WebPPictureImportRGBA(&pic, buffer.pixels.data(), int(f.width) * 4) != 0;
    const bool added = imported && WebPAnimEncoderAdd(enc.get(), &pic, int(timestamp), &config) != 0;
    WebPPictureFree(&pic);
    if (!added) return std::unexpected(webp_error(enc.get()));
    const std::uint64_t delay = std::min<std::uint64_t>(
        f.seconds > MAX_TIMESTAMP ? MAX_TIMESTAMP : f.seconds * 1000 + f.nanoseconds / 1'000'000, MAX_TIMESTAMP);
    timestamp = std::min<std::uint64_t>(timestamp + delay, MAX_TIMESTAMP);
  }
  if (!enc) return std::unexpected(ImageError::encoding("프레임 없음"));
  if (!WebPAnimEncoderAdd(enc.get(), nullptr, int(timestamp), nullptr)) return std::unexpected(webp_error(enc.get()));
  WebPData data;
  WebPDataInit(&data);
  if (!WebPAnimEncoderAssemble(enc.get(), &data)) return std::unexpected(webp_error(enc.get()));
  Bytes out(data.bytes, data.bytes + data.size);
  WebPDataClear(&data);
  if (embed_icc && embed_icc->size() >= 20 && std::memcmp(embed_icc->data() + 16, "RGB ", 4) == 0) {
    return embed_webp_icc(std::move(out), *embed_icc, canvas_w, canvas_h, true);
  }
  return out;
}

ImageResult<Bytes> convert_animated(const fs::path& source, ImageKind kind, EncodeFormat format, bool keep_icc,
                                    std::uint64_t max_pixels, std::uint32_t max_side, const ResizeRequest& resize) {
  auto bytes = read_file(source);
  if (!bytes) return std::unexpected(ImageError::io("파일을 읽지 못했다"));
  auto opened = decoder_or_frame_error(open_animation(kind, *bytes));
  if (!opened) return std::unexpected(opened.error());
  std::optional<Bytes> embed_icc, convert_icc;
  if (auto icc = decoder_icc_profile(kind, *bytes)) {
    if (keep_icc && icc_is_rgb_or_gray(*icc)) {
      embed_icc = std::move(icc);
    } else {
      convert_icc = std::move(icc);
    }
  }
  FrameSource frames = FrameSource::animation(std::move(*opened), max_pixels, max_side, std::move(convert_icc));
  auto first = convert_frames(frames, resize);
  if (!first) return std::unexpected(first.error());
  if (!*first) return std::unexpected(ImageError::encoding("프레임 없음"));
  auto second = convert_frames(frames, resize);
  if (!second) return std::unexpected(second.error());
  if (!*second) {
    EncodeOptions enc;
    if (embed_icc) enc.icc = ByteView(*embed_icc);
    RgbaBuffer buffer{std::move((*first)->pixels), (*first)->width, (*first)->height};
    return encode_image(buffer, format, enc);
  }
  if (embed_icc && !icc_is_rgb_or_gray(*embed_icc)) embed_icc.reset();
  // The two frames already pulled go first, then the rest stream through.
  std::optional<Frame> held[2] = {std::move(*first), std::move(*second)};
  int taken = 0;
  const FramePull pull = [&]() -> ImageResult<std::optional<Frame>> {
    if (taken < 2) return std::move(held[taken++]);
    return convert_frames(frames, resize);
  };
  if (format.tag() == EncodeTag::Gif) return write_animated_gif(pull, embed_icc);
  return write_animated_webp(pull, format.tag() == EncodeTag::WebpLossless, format.quality(), embed_icc);
}

}  // namespace core
