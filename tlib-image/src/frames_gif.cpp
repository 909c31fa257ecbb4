// GIF frames through giflib, composed on a transparent canvas of the logical screen size with
// each frame's disposal: none/leave, restore to background (transparent) or restore to previous.
#include <cstring>

#include "frames_internal.hpp"
#include "gif_support.hpp"

namespace tlib::image {

namespace {

// The bytes giflib reads through `source`.
struct GifReader {
  ByteView bytes;
  GifSource source;
};

// Owns the giflib handle and the reader it pulls bytes from. Records are read as frames are asked
// for, so a damaged file can yield good frames before its error.
class GifFrames final : public FrameIterator {
 public:
  GifFrames(std::unique_ptr<GifReader> reader, GifFileType* gif, std::uint64_t w, std::uint64_t h)
      : reader_(std::move(reader)), gif_(gif), w_(w), h_(h), canvas_(w * h * 4, 0) {}
  // Members are destroyed after this body, so the handle is closed while the reader it points to
  // still exists.
  ~GifFrames() override {
    int err = 0;
    DGifCloseFile(gif_, &err);
  }

  std::optional<FrameItem> next() override {
    if (done_) return std::nullopt;
    try {
      auto item = read_frame();
      // Both the end of the file and an error stop the iteration; the error itself is still
      // returned once.
      if (!item || !*item) done_ = true;
      return item;
    } catch (const std::bad_alloc&) {
      done_ = true;
      return FrameItem(std::unexpected(ImageError::decoding("out of memory")));
    }
  }

 private:
  std::optional<FrameItem> read_frame() {
    // Fresh for each frame, so one frame's delay, disposal and transparency do not carry over to
    // the next. Zeroing alone would make colour index 0 transparent, hence the explicit value.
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
        // The first byte of an extension block is its length; the fields start after it.
        if (code == GRAPHICS_EXT_FUNC_CODE && ext) DGifExtensionToGCB(ext[0], ext + 1, &gcb);
        // Every sub-block has to be consumed, or the next record type would be read from the
        // middle of the extension.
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
    // Saved before painting, and only when this frame will have to be undone.
    const Bytes before = gcb.DisposalMode == DISPOSE_PREVIOUS ? canvas_ : Bytes{};
    if (auto ok = paint_gif_image(gif_, canvas_, w_, h_, gcb.TransparentColor); !ok) return std::unexpected(ok.error());
    // GIF delays are hundredths of a second, so a delay of 7 becomes 70 / 1 ms; negative values
    // count as 0.
    AnimationFrame frame{canvas_, std::uint32_t(w_), std::uint32_t(h_), std::uint64_t(std::max(gcb.DelayTime, 0)) * 10, 1};
    if (gcb.DisposalMode == DISPOSE_BACKGROUND) {
      // Clipped to the canvas, since a frame may reach past the logical screen: left 90 and width
      // 20 on a 100-pixel canvas clears columns 90 to 99.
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

std::unique_ptr<FrameIterator> open_gif_frames(ByteView source) {
  // On the heap because giflib keeps a pointer to the source inside it, which must stay put when
  // ownership moves to the iterator.
  auto reader = std::make_unique<GifReader>(GifReader{source, {}});
  // Set before opening, as DGifOpen already reads the file header through it.
  reader->source.bytes = reader->bytes;
  int err = 0;
  GifFileType* gif = DGifOpen(&reader->source, read_gif_source, &err);
  if (!gif) return nullptr;
  const std::uint64_t w = std::uint64_t(std::max(gif->SWidth, 0)), h = std::uint64_t(std::max(gif->SHeight, 0));
  if (!frame_canvas_fits(w, h)) {
    DGifCloseFile(gif, &err);
    return nullptr;
  }
  try {
    return std::make_unique<GifFrames>(std::move(reader), gif, w, h);
  } catch (const std::bad_alloc&) {
    // When the constructor throws, the iterator's destructor does not run, so the handle is closed
    // here.
    DGifCloseFile(gif, &err);
    return nullptr;
  }
}

}  // namespace tlib::image
