// GIF frames through giflib, composed on a transparent canvas of the logical screen size with
// each frame's disposal: none/leave, restore to background (transparent) or restore to previous.
#include <gif_lib.h>

#include <cstring>

#include "frames_internal.hpp"

namespace tlib::image {

namespace {

struct GifReader {
  Bytes bytes;
  std::size_t pos = 0;
};

int on_read(GifFileType* gif, GifByteType* out, int len) {
  auto* src = static_cast<GifReader*>(gif->UserData);
  const std::size_t n = std::min<std::size_t>(len < 0 ? 0 : std::size_t(len), src->bytes.size() - src->pos);
  std::memcpy(out, src->bytes.data() + src->pos, n);
  src->pos += n;
  return static_cast<int>(n);
}

ImageError gif_error(int code) {
  const char* text = GifErrorString(code);
  return ImageError::decoding(std::string("GIF: ") + (text ? text : "error"));
}

class GifFrames final : public FrameIterator {
 public:
  GifFrames(std::unique_ptr<GifReader> reader, GifFileType* gif, std::uint64_t w, std::uint64_t h)
      : reader_(std::move(reader)), gif_(gif), w_(w), h_(h), canvas_(w * h * 4, 0) {}
  ~GifFrames() override {
    int err = 0;
    DGifCloseFile(gif_, &err);
  }

  std::optional<FrameItem> next() override {
    if (done_) return std::nullopt;
    try {
      auto item = read_frame();
      if (!item || !*item) done_ = true;
      return item;
    } catch (const std::bad_alloc&) {
      done_ = true;
      return FrameItem(std::unexpected(ImageError::decoding("out of memory")));
    }
  }

 private:
  std::optional<FrameItem> read_frame() {
    GraphicsControlBlock gcb{};
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    for (;;) {
      GifRecordType record;
      if (DGifGetRecordType(gif_, &record) == GIF_ERROR) return FrameItem(std::unexpected(gif_error(gif_->Error)));
      if (record == TERMINATE_RECORD_TYPE) return std::nullopt;
      if (record == EXTENSION_RECORD_TYPE) {
        int code = 0;
        GifByteType* ext = nullptr;
        if (DGifGetExtension(gif_, &code, &ext) == GIF_ERROR) return FrameItem(std::unexpected(gif_error(gif_->Error)));
        if (code == GRAPHICS_EXT_FUNC_CODE && ext) DGifExtensionToGCB(ext[0], ext + 1, &gcb);
        while (ext) {
          if (DGifGetExtensionNext(gif_, &ext) == GIF_ERROR) return FrameItem(std::unexpected(gif_error(gif_->Error)));
        }
        continue;
      }
      if (record != IMAGE_DESC_RECORD_TYPE) continue;
      if (DGifGetImageDesc(gif_) == GIF_ERROR) return FrameItem(std::unexpected(gif_error(gif_->Error)));
      return draw(gcb);
    }
  }

  FrameItem draw(const GraphicsControlBlock& gcb) {
    const GifImageDesc d = gif_->Image;
    if (d.Width <= 0 || d.Height <= 0) return std::unexpected(ImageError::decoding("GIF: empty frame"));
    const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif_->SColorMap;
    if (!map || !map->Colors) return std::unexpected(ImageError::decoding("GIF: no colour table"));
    const Bytes before = gcb.DisposalMode == DISPOSE_PREVIOUS ? canvas_ : Bytes{};
    std::vector<GifPixelType> row(static_cast<std::size_t>(d.Width));
    std::vector<int> order;
    if (d.Interlace) {
      constexpr int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
      for (int pass = 0; pass < 4; ++pass)
        for (int y = start[pass]; y < d.Height; y += step[pass]) order.push_back(y);
    } else {
      for (int y = 0; y < d.Height; ++y) order.push_back(y);
    }
    for (int y : order) {
      if (DGifGetLine(gif_, row.data(), d.Width) == GIF_ERROR) return std::unexpected(gif_error(gif_->Error));
      const std::uint64_t cy = std::uint64_t(d.Top) + std::uint64_t(y);
      if (cy >= h_) continue;
      for (int x = 0; x < d.Width; ++x) {
        const std::uint64_t cx = std::uint64_t(d.Left) + std::uint64_t(x);
        const int index = row[std::size_t(x)];
        if (cx >= w_ || index == gcb.TransparentColor || index >= map->ColorCount) continue;
        std::uint8_t* px = canvas_.data() + (cy * w_ + cx) * 4;
        const GifColorType& c = map->Colors[index];
        px[0] = c.Red, px[1] = c.Green, px[2] = c.Blue, px[3] = 255;
      }
    }
    AnimationFrame frame{canvas_, std::uint32_t(w_), std::uint32_t(h_), std::uint64_t(std::max(gcb.DelayTime, 0)) * 10, 1};
    if (gcb.DisposalMode == DISPOSE_BACKGROUND) {
      for (std::uint64_t y = d.Top; y < std::min<std::uint64_t>(h_, std::uint64_t(d.Top) + d.Height); ++y) {
        for (std::uint64_t x = d.Left; x < std::min<std::uint64_t>(w_, std::uint64_t(d.Left) + d.Width); ++x) {
          std::memset(canvas_.data() + (y * w_ + x) * 4, 0, 4);
        }
      }
    } else if (gcb.DisposalMode == DISPOSE_PREVIOUS) {
      canvas_ = before;
    }
    return frame;
  }

  std::unique_ptr<GifReader> reader_;
  GifFileType* gif_;
  std::uint64_t w_, h_;
  Bytes canvas_;
  bool done_ = false;
};

}  // namespace

std::unique_ptr<FrameIterator> open_gif_frames(Bytes source) {
  auto reader = std::make_unique<GifReader>(GifReader{std::move(source), 0});
  int err = 0;
  GifFileType* gif = DGifOpen(reader.get(), on_read, &err);
  if (!gif) return nullptr;
  const std::uint64_t w = std::uint64_t(std::max(gif->SWidth, 0)), h = std::uint64_t(std::max(gif->SHeight, 0));
  if (!frame_canvas_fits(w, h)) {
    DGifCloseFile(gif, &err);
    return nullptr;
  }
  try {
    return std::make_unique<GifFrames>(std::move(reader), gif, w, h);
  } catch (const std::bad_alloc&) {
    DGifCloseFile(gif, &err);
    return nullptr;
  }
}

}  // namespace tlib::image
