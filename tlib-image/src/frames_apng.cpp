// Animated PNG frames. libpng reads no APNG chunks, so each frame's data is rebuilt as a still
// PNG (the file's header chunks, the frame's size, its fdAT payloads as IDAT), decoded by libpng
// and composed on the canvas with the frame's dispose and blend operations.
#include <zlib.h>

#include <cstring>

#include "decode_png_anim.hpp"
#include "frames_internal.hpp"

namespace tlib::image {

namespace {

constexpr std::uint8_t PNG_SIGNATURE[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
constexpr std::uint8_t DISPOSE_BACKGROUND = 1, DISPOSE_PREVIOUS = 2, BLEND_OVER = 1;

struct Chunk {
  std::string_view type;
  ByteView data;
};

struct FrameControl {
  std::uint32_t width = 0, height = 0, x = 0, y = 0;
  std::uint16_t delay_num = 0, delay_den = 0;
  std::uint8_t dispose = 0, blend = 0;
  bool uses_idat = false;
  std::vector<ByteView> data;
};

void append_chunk(Bytes& out, std::string_view type, ByteView data) {
  const std::uint32_t len = static_cast<std::uint32_t>(data.size());
  const std::uint8_t len_be[4] = {std::uint8_t(len >> 24), std::uint8_t(len >> 16), std::uint8_t(len >> 8),
                                  std::uint8_t(len)};
  out.insert(out.end(), len_be, len_be + 4);
  const std::size_t type_at = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32(crc, out.data() + type_at, static_cast<uInt>(4 + data.size()));
  const std::uint8_t crc_be[4] = {std::uint8_t(crc >> 24), std::uint8_t(crc >> 16), std::uint8_t(crc >> 8),
                                  std::uint8_t(crc)};
  out.insert(out.end(), crc_be, crc_be + 4);
}

class ApngFrames final : public FrameIterator {
 public:
  ApngFrames(Bytes source, std::vector<Chunk> header, std::vector<FrameControl> frames, std::uint32_t w,
             std::uint32_t h)
      : source_(std::move(source)), header_(std::move(header)), frames_(std::move(frames)), w_(w), h_(h),
        canvas_(std::uint64_t{w} * h * 4, 0) {}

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
    limits.max_side = 0xFFFFFFFF;
    if (f.uses_idat) return decode_png_still(source_, limits);
    Bytes png(PNG_SIGNATURE, PNG_SIGNATURE + 8);
    std::uint64_t total = 0;
    for (const ByteView& d : f.data) total += d.size();
    if (total == 0 || total > 0x7FFFFFFF) return std::unexpected(ImageError::decoding("PNG: frame without data"));
    for (const Chunk& c : header_) {
      if (c.type == "IHDR") {
        std::uint8_t ihdr[13];
        std::memcpy(ihdr, c.data.data(), 13);
        for (int i = 0; i < 4; ++i) {
          ihdr[i] = std::uint8_t(f.width >> (24 - 8 * i));
          ihdr[4 + i] = std::uint8_t(f.height >> (24 - 8 * i));
        }
        append_chunk(png, "IHDR", ByteView(ihdr, 13));
      } else {
        append_chunk(png, c.type, c.data);
      }
    }
    Bytes idat;
    idat.reserve(total);
    for (const ByteView& d : f.data) idat.insert(idat.end(), d.begin(), d.end());
    append_chunk(png, "IDAT", idat);
    append_chunk(png, "IEND", {});
    return decode_png_still(png, limits);
  }

  FrameItem compose(const FrameControl& f) {
    if (f.width == 0 || f.height == 0 || std::uint64_t{f.x} + f.width > w_ || std::uint64_t{f.y} + f.height > h_) {
      return std::unexpected(ImageError::decoding("PNG: frame outside the canvas"));
    }
    auto img = decode_frame(f);
    if (!img) return std::unexpected(img.error());
    if (img->width != f.width || img->height != f.height) {
      return std::unexpected(ImageError::decoding("PNG: frame size does not match its control chunk"));
    }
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
          for (int c = 0; c < 3; ++c) d[c] = std::uint8_t((s[c] * sa + d[c] * da + a / 2) / a);
          d[3] = std::uint8_t(a);
        }
      }
    }
    const std::uint64_t den = f.delay_den == 0 ? 100 : f.delay_den;
    AnimationFrame out{canvas_, w_, h_, std::uint64_t{f.delay_num} * 1000, den};
    if (f.dispose == DISPOSE_BACKGROUND) {
      for (std::uint64_t y = 0; y < f.height; ++y) {
        std::memset(canvas_.data() + ((f.y + y) * w_ + f.x) * 4, 0, std::size_t{f.width} * 4);
      }
    } else if (f.dispose == DISPOSE_PREVIOUS) {
      canvas_ = before;
    }
    return out;
  }

  Bytes source_;
  std::vector<Chunk> header_;  // views into source_
  std::vector<FrameControl> frames_;
  std::uint32_t w_, h_;
  Bytes canvas_;
  std::size_t index_ = 0;
  bool done_ = false;
};

}  // namespace

std::unique_ptr<FrameIterator> open_apng_frames(Bytes source) {
  const ByteView b = source;
  if (b.size() < 8 || std::memcmp(b.data(), PNG_SIGNATURE, 8) != 0) return nullptr;
  std::vector<Chunk> header;
  std::vector<FrameControl> frames;
  bool seen_actl = false, seen_idat = false;
  std::uint32_t w = 0, h = 0;
  std::uint64_t off = 8;
  while (off + 12 <= b.size()) {
    const std::uint64_t len = *read_u32(b, off, true);
    if (len > b.size() - off - 12) break;
    const Chunk c{std::string_view(reinterpret_cast<const char*>(b.data() + off + 4), 4), b.subspan(off + 8, len)};
    off += 12 + len;
    if (c.type == "IEND") break;
    if (c.type == "IHDR") {
      if (c.data.size() != 13) return nullptr;
      w = *read_u32(c.data, 0, true), h = *read_u32(c.data, 4, true);
      header.push_back(c);
    } else if (c.type == "PLTE" || c.type == "tRNS") {
      header.push_back(c);
    } else if (c.type == "acTL" && !seen_idat) {
      seen_actl = true;
    } else if (c.type == "fcTL" && seen_actl) {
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
      if (c.data.size() < 4) return nullptr;
      frames.back().data.push_back(c.data.subspan(4));
    }
  }
  if (!seen_actl || frames.empty() || header.empty() || !frame_canvas_fits(w, h)) return nullptr;
  // The first frame's previous state is the transparent canvas, so "previous" acts as "background".
  if (frames.front().dispose == DISPOSE_PREVIOUS) frames.front().dispose = DISPOSE_BACKGROUND;
  try {
    return std::make_unique<ApngFrames>(std::move(source), std::move(header), std::move(frames), w, h);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace tlib::image
