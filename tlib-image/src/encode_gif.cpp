/*
 * Turns RGBA frames into an indexed GIF stream that giflib writes into a byte vector in memory.
 * GifWriter opens the stream on the first frame, which fixes the screen size and the global
 * palette; later frames add a local palette if theirs differs. Calls run add, add, ..., finish,
 * and a failure or a finish closes the writer to further use. The encode_gif functions wrap this
 * sequence for a callback, a span or a single still.
 */
#include "encode_gif.hpp"

#include <gif_lib.h>

#include <algorithm>

#include "quantize.hpp"
#include "writers.hpp"

namespace tlib::image {

namespace {

constexpr std::uint32_t GIF_MAX_SIDE = 65535;
constexpr int QUANTISER_SAMPLE_FACTOR = 10;  // speed 10 on the 1 (best) to 30 (fastest) scale
constexpr std::uint8_t ALPHA_THRESHOLD = 128;
// The delay field in a GIF is 16 bits wide.
constexpr std::uint64_t MAX_DELAY_CS = 65535;

// The write callback for giflib, which takes any return value other than length as a write error.
int append_output(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<Bytes*>(gif->UserData);
  out->insert(out->end(), data, data + length);
  return length;
}

ImageError gif_error(int code) {
  const char* text = GifErrorString(code);
  return ImageError::encoding(text ? text : "GIF");
}

// giflib colour maps hold a power of two of entries; the unused tail stays black.
ColorMapObject* make_color_map(const std::vector<Rgb>& palette) {
  // GifMakeMapObject returns null for other counts. Five colours give a map of 8, and a single
  // colour still gives 2.
  int count = 2;
  while (count < static_cast<int>(palette.size())) count *= 2;
  std::vector<GifColorType> colours(static_cast<std::size_t>(count), GifColorType{0, 0, 0});
  for (std::size_t i = 0; i < palette.size(); ++i) colours[i] = {palette[i][0], palette[i][1], palette[i][2]};
  return GifMakeMapObject(count, colours.data());
}

struct ColorMapDeleter {
  void operator()(ColorMapObject* m) const { GifFreeMapObject(m); }
};
using ColorMap = std::unique_ptr<ColorMapObject, ColorMapDeleter>;

std::uint16_t delay_centiseconds(std::uint64_t seconds, std::uint32_t nanoseconds) {
  // Seconds are capped before the multiplication so it cannot wrap. Nanoseconds round to the
  // nearest hundredth: 14 ms gives 1 and 15 ms gives 2.
  const std::uint64_t cs = std::min<std::uint64_t>(seconds, MAX_DELAY_CS) * 100 +
                           (std::uint64_t{nanoseconds} + 5'000'000) / 10'000'000;
  return static_cast<std::uint16_t>(std::min(cs, MAX_DELAY_CS));
}

}  // namespace

// Kept on the heap by GifWriter, so the address of out that giflib holds stays the same while the
// stream is open.
struct GifWriter::State {
  Bytes out;
  GifFileType* gif = nullptr;
  std::vector<Rgb> global_palette;
  std::uint32_t width = 0, height = 0;
  bool failed = false;

  // Closes a stream that was never finished. Closing still writes to out, which works because
  // members outlive the destructor body.
  ~State() {
    if (gif) EGifCloseFile(gif, nullptr);
  }

  // Makes the error permanent: after it, add and finish refuse to work on a half-written stream.
  ImageResult<void> fail(ImageError e) {
    failed = true;
    return std::unexpected(std::move(e));
  }
};

GifWriter::GifWriter() : state_(std::make_unique<State>()) {}
GifWriter::~GifWriter() = default;

ImageResult<void> GifWriter::add(const GifFrame& frame) {
  return add(frame.buffer, frame.seconds, frame.nanoseconds);
}

ImageResult<void> GifWriter::add(const RgbaBuffer& pixels, std::uint64_t seconds, std::uint32_t nanoseconds) {
  State& s = *state_;
  if (s.failed) return std::unexpected(ImageError::encoding("GIF"));
  if (auto ok = check_buffer_len(pixels); !ok) return s.fail(ok.error());
  const std::uint32_t w = pixels.width, h = pixels.height;
  if (w > GIF_MAX_SIDE || h > GIF_MAX_SIDE) return s.fail(ImageError::limits(w, h));
  // Smaller later frames are allowed and are placed at the top left corner.
  if (s.gif && (w > s.width || h > s.height)) {
    return s.fail(ImageError::encoding("GIF 프레임이 화면보다 큼"));
  }

  // GIF has one transparent index and no partial alpha.
  Bytes rgba = pixels.pixels;
  // Alpha 127 becomes 0 and 128 becomes 255, so the quantiser sees only fully clear or fully
  // opaque pixels.
  for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = rgba[i] >= ALPHA_THRESHOLD ? 255 : 0;
  const IndexedImage indexed = index_pixels(rgba, QUANTISER_SAMPLE_FACTOR);
  // Frees the working copy before the output grows; from here on only the indices are needed.
  rgba = Bytes();

  int err = 0;
  if (!s.gif) {
    s.gif = EGifOpen(&s.out, append_output, &err);
    if (!s.gif) return s.fail(gif_error(err));
    // Selects GIF89a, which the graphics control extension needs. It must come before
    // EGifPutScreenDesc, which writes the version.
    EGifSetGifVersion(s.gif, true);
    // giflib copies the map it is given, so this one may be freed at the end of the block.
    const ColorMap global(make_color_map(indexed.palette));
    if (!global) return s.fail(ImageError::encoding("GIF"));
    if (EGifPutScreenDesc(s.gif, static_cast<int>(w), static_cast<int>(h), 8, 0, global.get()) == GIF_ERROR) {
      return s.fail(gif_error(s.gif->Error));
    }
    s.global_palette = indexed.palette;
    s.width = w;
    s.height = h;
  }

  const std::uint16_t delay = delay_centiseconds(seconds, nanoseconds);
  {
    GraphicsControlBlock gcb{};
    // Every frame is a whole canvas, so each one is cleared after it is shown: kept, an opaque
    // frame would show through the transparent parts of the next.
    gcb.DisposalMode = DISPOSE_BACKGROUND;
    gcb.UserInputFlag = false;
    gcb.DelayTime = delay;
    gcb.TransparentColor = indexed.transparent ? *indexed.transparent : NO_TRANSPARENT_COLOR;
    GifByteType ext[4];
    EGifGCBToExtension(&gcb, ext);
    // The control block applies to the image that follows it, so it is written before the image
    // descriptor.
    if (EGifPutExtension(s.gif, GRAPHICS_EXT_FUNC_CODE, 4, ext) == GIF_ERROR) return s.fail(gif_error(s.gif->Error));
  }

  ColorMap local;
  // The first frame matches by construction and uses the global map; so does any later frame with
  // the same colours in the same order.
  if (indexed.palette != s.global_palette) {
    local.reset(make_color_map(indexed.palette));
    if (!local) return s.fail(ImageError::encoding("GIF"));
  }
  // giflib 5.2.1 drops the previous frame's local map without freeing it when this one has none.
  if (!local && s.gif->Image.ColorMap) {
    GifFreeMapObject(s.gif->Image.ColorMap);
    s.gif->Image.ColorMap = nullptr;
  }
  if (EGifPutImageDesc(s.gif, 0, 0, static_cast<int>(w), static_cast<int>(h), false, local.get()) == GIF_ERROR) {
    return s.fail(gif_error(s.gif->Error));
  }
  Bytes row(w);
  for (std::uint32_t y = 0; y < h; ++y) {
    // EGifPutLine does not promise to leave its input alone.
    std::copy_n(indexed.indices.begin() + std::ptrdiff_t{y} * w, w, row.begin());
    if (EGifPutLine(s.gif, row.data(), static_cast<int>(w)) == GIF_ERROR) return s.fail(gif_error(s.gif->Error));
  }
  return {};
}

// Works once: it sets failed even on success, so another add or finish returns an error.
ImageResult<Bytes> GifWriter::finish() {
  State& s = *state_;
  if (s.failed || !s.gif) {
    s.failed = true;
    return std::unexpected(ImageError::encoding(s.gif ? "GIF" : "GIF: 프레임 없음"));
  }
  int err = 0;
  GifFileType* gif = s.gif;
  // Cleared before closing, so that ~State does not close the same handle again.
  s.gif = nullptr;
  s.failed = true;
  // Closing writes the trailer, so out is complete only after this call.
  if (EGifCloseFile(gif, &err) == GIF_ERROR) return std::unexpected(gif_error(err));
  return std::move(s.out);
}

// Holds one frame at a time. An empty optional ends the loop; an error inside the item drops
// everything written so far.
ImageResult<Bytes> encode_gif(const std::function<std::optional<ImageResult<GifFrame>>()>& next_frame) {
  GifWriter writer;
  while (auto item = next_frame()) {
    if (!*item) return std::unexpected(item->error());
    if (auto ok = writer.add(**item); !ok) return std::unexpected(ok.error());
  }
  return writer.finish();
}

// The first failed item stops the encoding with its own error, and an empty span fails in finish.
ImageResult<Bytes> encode_gif(std::span<const ImageResult<GifFrame>> frames) {
  GifWriter writer;
  for (const auto& item : frames) {
    if (!item) return std::unexpected(item.error());
    if (auto ok = writer.add(*item); !ok) return std::unexpected(ok.error());
  }
  return writer.finish();
}

// A still is a one-frame stream with zero delay.
ImageResult<Bytes> encode_gif_still(const RgbaBuffer& buffer) {
  // Size checks come first so an oversized buffer is never copied.
  if (buffer.width > GIF_MAX_SIDE || buffer.height > GIF_MAX_SIDE) {
    return std::unexpected(ImageError::limits(buffer.width, buffer.height));
  }
  if (auto ok = check_buffer_len(buffer); !ok) return std::unexpected(ok.error());
  GifWriter writer;
  if (auto ok = writer.add(buffer, 0, 0); !ok) return std::unexpected(ok.error());
  return writer.finish();
}

}  // namespace tlib::image
