// GIF through giflib: the first frame on a transparent canvas of the logical screen size,
// and whether a second frame decodes (an animation).
#include "gif_support.hpp"

namespace tlib::image {

namespace {

// Decodes a GIF's first frame and reports whether a second one follows. decode_gif walks the
// file's records in order, remembers the transparent colour from the extension before the first
// image, paints that image, and reads on until a second one decodes or the data ends. The closer
// releases the giflib handle on every way out, exceptions included.
struct GifCloser {
  GifFileType* gif;
  ~GifCloser() {
    int err = 0;
    if (gif) DGifCloseFile(gif, &err);
  }
};

}  // namespace

ImageResult<NativeImage> decode_gif(ByteView bytes, const DecodeOptions& options) {
  GifSource src{bytes};
  int err = 0;
  GifFileType* gif = DGifOpen(&src, read_gif_source, &err);
  if (!gif) return std::unexpected(gif_error(err));
  GifCloser closer{gif};

  NativeImage img;
  img.pixel_format = "RGBA32";
  bool have_first = false;
  int transparent = NO_TRANSPARENT_COLOR;
  try {
    for (;;) {
      GifRecordType record;
      // Read errors in this loop break instead of returning, so a first frame that is already
      // painted survives a damaged rest of the file.
      if (DGifGetRecordType(gif, &record) == GIF_ERROR) break;
      if (record == TERMINATE_RECORD_TYPE) break;
      if (record == EXTENSION_RECORD_TYPE) {
        int code = 0;
        GifByteType* ext = nullptr;
        if (DGifGetExtension(gif, &code, &ext) == GIF_ERROR) break;
        // The first byte of an extension block is its length, followed by the data. Blocks after
        // the first frame are ignored, since they describe later frames.
        if (code == GRAPHICS_EXT_FUNC_CODE && ext && !have_first) {
          GraphicsControlBlock gcb;
          if (DGifExtensionToGCB(ext[0], ext + 1, &gcb) == GIF_OK) transparent = gcb.TransparentColor;
        }
        // The remaining sub-blocks must be read to the end before giflib can find the next record.
        while (ext) {
          if (DGifGetExtensionNext(gif, &ext) == GIF_ERROR) return std::unexpected(gif_error(gif->Error));
        }
        continue;
      }
      if (record != IMAGE_DESC_RECORD_TYPE) continue;
      if (DGifGetImageDesc(gif) == GIF_ERROR) break;
      const GifImageDesc& d = gif->Image;
      if (d.Width <= 0 || d.Height <= 0) break;
      if (have_first) {
        // The second frame only has to decode.
        std::vector<GifPixelType> row(static_cast<std::size_t>(d.Width));
        for (int y = 0; y < d.Height; ++y) {
          // A second frame that breaks off returns the first one without marking it animated.
          if (DGifGetLine(gif, row.data(), d.Width) == GIF_ERROR) return img;
        }
        img.animated = true;
        return img;
      }

      std::uint64_t w = gif->SWidth, h = gif->SHeight;
      // If either screen side is zero, the canvas reaches to the frame's far edges: left 10 and
      // width 50 give 60.
      if (w == 0 || h == 0) w = std::uint64_t(d.Left) + d.Width, h = std::uint64_t(d.Top) + d.Height;
      if (auto ok = check_limits(w, h, options); !ok) return std::unexpected(ok.error());
      if (auto ok = allocate_pixels(img.rgba, w * h * 4); !ok) return std::unexpected(ok.error());
      img.width = static_cast<std::uint32_t>(w);
      img.height = static_cast<std::uint32_t>(h);
      if (auto ok = paint_gif_image(gif, img.rgba, w, h, transparent); !ok) return std::unexpected(ok.error());
      have_first = true;
    }
  } catch (const std::bad_alloc&) {
    return std::unexpected(ImageError::decoding("GIF: out of memory"));
  }
  if (!have_first) return std::unexpected(gif->Error ? gif_error(gif->Error) : ImageError::decoding("GIF: no image"));
  return img;
}

}  // namespace tlib::image
