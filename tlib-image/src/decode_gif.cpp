// GIF through giflib: the first frame on a transparent canvas of the logical screen size,
// and whether a second frame decodes (an animation).
#include <gif_lib.h>

#include <cstring>

#include "decode_internal.hpp"

namespace tlib::image {

namespace {

struct GifSource {
  ByteView bytes;
  std::size_t pos = 0;
};

int on_gif_read(GifFileType* gif, GifByteType* out, int len) {
  auto* src = static_cast<GifSource*>(gif->UserData);
  const std::size_t n = std::min<std::size_t>(len < 0 ? 0 : std::size_t(len), src->bytes.size() - src->pos);
  std::memcpy(out, src->bytes.data() + src->pos, n);
  src->pos += n;
  return static_cast<int>(n);
}

ImageError gif_error(int code) {
  const char* text = GifErrorString(code);
  return ImageError::decoding(std::string("GIF: ") + (text ? text : "error"));
}

struct GifCloser {
  GifFileType* gif;
  ~GifCloser() {
    int err = 0;
    if (gif) DGifCloseFile(gif, &err);
  }
};

// Row order of one frame: interlaced frames arrive in four passes.
std::vector<int> row_order(int height, bool interlaced) {
  std::vector<int> order;
  order.reserve(height);
  if (!interlaced) {
    for (int y = 0; y < height; ++y) order.push_back(y);
    return order;
  }
  constexpr int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass) {
    for (int y = start[pass]; y < height; y += step[pass]) order.push_back(y);
  }
  return order;
}

}  // namespace

ImageResult<NativeImage> decode_gif(ByteView bytes, const DecodeOptions& options) {
  GifSource src{bytes};
  int err = 0;
  GifFileType* gif = DGifOpen(&src, on_gif_read, &err);
  if (!gif) return std::unexpected(gif_error(err));
  GifCloser closer{gif};

  NativeImage img;
  img.pixel_format = "RGBA32";
  bool have_first = false;
  int transparent = NO_TRANSPARENT_COLOR;
  try {
    for (;;) {
      GifRecordType record;
      if (DGifGetRecordType(gif, &record) == GIF_ERROR) break;
      if (record == TERMINATE_RECORD_TYPE) break;
      if (record == EXTENSION_RECORD_TYPE) {
        int code = 0;
        GifByteType* ext = nullptr;
        if (DGifGetExtension(gif, &code, &ext) == GIF_ERROR) break;
        if (code == GRAPHICS_EXT_FUNC_CODE && ext && !have_first) {
          GraphicsControlBlock gcb;
          if (DGifExtensionToGCB(ext[0], ext + 1, &gcb) == GIF_OK) transparent = gcb.TransparentColor;
        }
        while (ext) {
          if (DGifGetExtensionNext(gif, &ext) == GIF_ERROR) return std::unexpected(gif_error(gif->Error));
        }
        continue;
      }
      if (record != IMAGE_DESC_RECORD_TYPE) continue;
      if (DGifGetImageDesc(gif) == GIF_ERROR) break;
      const GifImageDesc& d = gif->Image;
      if (d.Width <= 0 || d.Height <= 0) break;
      std::vector<GifPixelType> row(static_cast<std::size_t>(d.Width));
      const std::vector<int> order = row_order(d.Height, d.Interlace);

      if (have_first) {
        // The second frame only has to decode.
        for (std::size_t i = 0; i < order.size(); ++i) {
          if (DGifGetLine(gif, row.data(), d.Width) == GIF_ERROR) return img;
        }
        img.animated = true;
        return img;
      }

      std::uint64_t w = gif->SWidth, h = gif->SHeight;
      if (w == 0 || h == 0) w = std::uint64_t(d.Left) + d.Width, h = std::uint64_t(d.Top) + d.Height;
      if (auto ok = check_limits(w, h, options); !ok) return std::unexpected(ok.error());
      if (auto ok = allocate_pixels(img.rgba, w * h * 4); !ok) return std::unexpected(ok.error());
      img.width = static_cast<std::uint32_t>(w);
      img.height = static_cast<std::uint32_t>(h);
      const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
      if (!map || !map->Colors) return std::unexpected(ImageError::decoding("GIF: no colour table"));
      for (int y : order) {
        if (DGifGetLine(gif, row.data(), d.Width) == GIF_ERROR) return std::unexpected(gif_error(gif->Error));
        const std::uint64_t cy = std::uint64_t(d.Top) + y;
        if (cy >= h) continue;
        for (int x = 0; x < d.Width; ++x) {
          const std::uint64_t cx = std::uint64_t(d.Left) + x;
          const int index = row[x];
          if (cx >= w || index == transparent || index >= map->ColorCount) continue;
          std::uint8_t* px = img.rgba.data() + (cy * w + cx) * 4;
          const GifColorType& c = map->Colors[index];
          px[0] = c.Red, px[1] = c.Green, px[2] = c.Blue, px[3] = 255;
        }
      }
      have_first = true;
    }
  } catch (const std::bad_alloc&) {
    return std::unexpected(ImageError::decoding("GIF: out of memory"));
  }
  if (!have_first) return std::unexpected(gif->Error ? gif_error(gif->Error) : ImageError::decoding("GIF: no image"));
  return img;
}

}  // namespace tlib::image
