// Animated PNG frames. libpng reads no APNG chunks, so each frame's data is rebuilt as a still
// PNG (the file's header chunks, the frame's size, its fdAT payloads as IDAT), decoded by libpng
// and composed on the canvas with the frame's dispose and blend operations.
#include <cstring>

#include "apng_chunks.hpp"
#include "decode_png_anim.hpp"
#include "frames_internal.hpp"

namespace tlib::image {

namespace {

// Other dispose values leave the canvas as drawn, and other blend values overwrite it.
constexpr std::uint8_t DISPOSE_BACKGROUND = 1, DISPOSE_PREVIOUS = 2, BLEND_OVER = 1;

struct FrameControl {
  std::uint32_t width = 0, height = 0, x = 0, y = 0;
  std::uint16_t delay_num = 0, delay_den = 0;
  std::uint8_t dispose = 0, blend = 0;
  // Set when the frame's control chunk came before the first IDAT: its pixels are the file's still
  // image, and data stays empty.
  bool uses_idat = false;
  // The fdAT payloads in file order, without their sequence numbers; views into the source bytes.
  std::vector<ByteView> data;
};

// Each frame is drawn on what the frames before it left in canvas_, so frames can only be produced
// in order. The source bytes must outlive the iterator, since the headers and frame data are views
// into them.
class ApngFrames final : public FrameIterator {
 public:
  ApngFrames(ByteView source, std::vector<PngChunk> header, std::vector<FrameControl> frames, std::uint32_t w,
             std::uint32_t h)
      : source_(source), header_(std::move(header)), frames_(std::move(frames)), w_(w), h_(h),
        canvas_(std::uint64_t{w} * h * 4, 0) {}

  // An error is handed out once and ends the sequence, because later frames would be composed on a
  // canvas that lacks this one.
  std::optional<FrameItem> next() override {
    if (done_ || index_ >= frames_.size()) return std::nullopt;
    try {
      auto item = compose(frames_[index_++]);
      if (!item) done_ = true;
      return item;
    } catch (const std::bad_alloc&) {
      done_ = true;
      return FrameItem(std::unexpected(ImageError::decoding("out of memory")));
    }
  }

 private:
  ImageResult<NativeImage> decode_frame(const FrameControl& f) {
    DecodeOptions limits;
    limits.max_pixels = DECODER_ALLOC_LIMIT / 4;
    // The side limit is lifted so that the pixel count, at 4 bytes each, is what bounds a frame.
    limits.max_side = 0xFFFFFFFF;
    if (f.uses_idat) return decode_png_still(source_, limits);
    const auto png = still_png_of_frame(header_, f.width, f.height, f.data);
    if (!png) return std::unexpected(ImageError::decoding("PNG: frame without data"));
    return decode_png_still(*png, limits);
  }

  // Checks and decoding come before any change to canvas_; then the frame is blended in, captured
  // for the caller, and disposed of ready for the next one.
  FrameItem compose(const FrameControl& f) {
    // The sums are done in 64 bits: in 32 bits, x = 0xFFFFFFFF with width 2 would wrap to 1 and
    // pass.
    if (f.width == 0 || f.height == 0 || std::uint64_t{f.x} + f.width > w_ || std::uint64_t{f.y} + f.height > h_) {
      return std::unexpected(ImageError::decoding("PNG: frame outside the canvas"));
    }
    auto img = decode_frame(f);
    if (!img) return std::unexpected(img.error());
    // The loop below indexes the decoded pixels by the control chunk's size, so a smaller image
    // would be read past its end.
    if (img->width != f.width || img->height != f.height) {
      return std::unexpected(ImageError::decoding("PNG: frame size does not match its control chunk"));
    }
    // Must be taken before drawing; the full copy is made only for frames that need it.
    const Bytes before = f.dispose == DISPOSE_PREVIOUS ? canvas_ : Bytes{};
    for (std::uint64_t y = 0; y < f.height; ++y) {
      for (std::uint64_t x = 0; x < f.width; ++x) {
        const std::uint8_t* s = img->rgba.data() + (y * f.width + x) * 4;
        std::uint8_t* d = canvas_.data() + ((f.y + y) * w_ + f.x + x) * 4;
        if (f.blend != BLEND_OVER || s[3] == 255) {
          std::memcpy(d, s, 4);
        } else if (s[3] != 0) {
          // Straight-alpha "over".
          const unsigned sa = s[3], da = d[3] * (255 - sa) / 255, a = sa + da;
          // da is already the canvas alpha scaled by what the frame lets through, and a is at
          // least sa, so never zero here. Example: 200 at alpha 128 over 100 at alpha 255 gives da
          // = 127, a = 255 and (25600 + 12700 + 127) / 255 = 150.
          for (int c = 0; c < 3; ++c) d[c] = std::uint8_t((s[c] * sa + d[c] * da + a / 2) / a);
          d[3] = std::uint8_t(a);
        }
      }
    }
    // APNG defines a zero denominator as hundredths of a second. The delay is passed on as a
    // fraction in milliseconds: 5 over 0 becomes 5000 / 100, or 50 ms.
    const std::uint64_t den = f.delay_den == 0 ? 100 : f.delay_den;
    AnimationFrame out{canvas_, w_, h_, std::uint64_t{f.delay_num} * 1000, den};
    // Disposal runs after the output frame is built, as it prepares the canvas for the next frame
    // only.
    if (f.dispose == DISPOSE_BACKGROUND) {
      for (std::uint64_t y = 0; y < f.height; ++y) {
        std::memset(canvas_.data() + ((f.y + y) * w_ + f.x) * 4, 0, std::size_t{f.width} * 4);
      }
    } else if (f.dispose == DISPOSE_PREVIOUS) {
      canvas_ = before;
    }
    return out;
  }

  ByteView source_;
  std::vector<PngChunk> header_;  // views into source_
  std::vector<FrameControl> frames_;
  std::uint32_t w_, h_;
  Bytes canvas_;
  std::size_t index_ = 0;
  bool done_ = false;
};

}  // namespace

// Walks the chunks once, gathering headers and frame controls without decoding pixels. Returns
// null when there is no animation control chunk before the image data, no frame, no header, or an
// unacceptable canvas size.
std::unique_ptr<FrameIterator> open_apng_frames(ByteView source) {
  const ByteView b = source;
  if (b.size() < 8 || std::memcmp(b.data(), PNG_SIGNATURE, 8) != 0) return nullptr;
  std::vector<PngChunk> header;
  std::vector<FrameControl> frames;
  bool seen_actl = false, seen_idat = false;
  std::uint32_t w = 0, h = 0;
  for (const PngChunk& c : read_png_chunks(b)) {
    if (c.type == "IEND") break;
    if (c.type == "IHDR") {
      // The length check is what makes dereferencing the two reads below valid.
      if (c.data.size() != 13) return nullptr;
      w = *read_u32(c.data, 0, true), h = *read_u32(c.data, 4, true);
      header.push_back(c);
    } else if (c.type == "PLTE" || c.type == "tRNS") {
      header.push_back(c);
    } else if (c.type == "acTL" && !seen_idat) {
      seen_actl = true;
    } else if (c.type == "fcTL" && seen_actl) {
      // The last field read is the byte at offset 25; offset 0 holds the sequence number, which is
      // skipped.
      if (c.data.size() < 26) return nullptr;
      FrameControl f;
      f.width = *read_u32(c.data, 4, true), f.height = *read_u32(c.data, 8, true);
      f.x = *read_u32(c.data, 12, true), f.y = *read_u32(c.data, 16, true);
      f.delay_num = *read_u16(c.data, 20, true), f.delay_den = *read_u16(c.data, 22, true);
      f.dispose = c.data[24], f.blend = c.data[25];
      f.uses_idat = !seen_idat;
      frames.push_back(std::move(f));
    } else if (c.type == "IDAT") {
      seen_idat = true;
    } else if (c.type == "fdAT" && !frames.empty() && !frames.back().uses_idat) {
      // Drops the 4-byte sequence number. Data arriving before any control chunk, or for a frame
      // that uses IDAT, is ignored by the condition above.
      if (c.data.size() < 4) return nullptr;
      frames.back().data.push_back(c.data.subspan(4));
    }
  }
  if (!seen_actl || frames.empty() || header.empty() || !frame_canvas_fits(w, h)) return nullptr;
  // The first frame's previous state is the transparent canvas, so "previous" acts as "background".
  if (frames.front().dispose == DISPOSE_PREVIOUS) frames.front().dispose = DISPOSE_BACKGROUND;
  try {
    return std::make_unique<ApngFrames>(source, std::move(header), std::move(frames), w, h);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace tlib::image
