/*
 * Feeds giflib from memory and turns its decoded rows of palette indices into RGBA pixels. The
 * read callback and the painter meet only through the GifFileType: each DGifGetLine call may pull
 * more bytes through the callback, which advances the shared position.
 */
#include "gif_support.hpp"

#include <cstring>

namespace tlib::image {

namespace {

// Row order of one image: interlaced images arrive in four passes.
std::vector<int> row_order(int height, bool interlaced) {
  std::vector<int> order;
  order.reserve(height);
  if (!interlaced) {
    for (int y = 0; y < height; ++y) order.push_back(y);
    return order;
  }
  // For height 10 the passes give rows 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
  constexpr int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass) {
    for (int y = start[pass]; y < height; y += step[pass]) order.push_back(y);
  }
  return order;
}

}  // namespace

int read_gif_source(GifFileType* gif, GifByteType* out, int len) {
  auto* src = static_cast<GifSource*>(gif->UserData);
  // Clamped to what is left, so a read at the end copies nothing and returns 0.
  const std::size_t n = std::min<std::size_t>(len < 0 ? 0 : std::size_t(len), src->bytes.size() - src->pos);
  std::memcpy(out, src->bytes.data() + src->pos, n);
  src->pos += n;
  return static_cast<int>(n);
}

ImageError gif_error(int code) {
  const char* text = GifErrorString(code);
  return ImageError::decoding(std::string("GIF: ") + (text ? text : "error"));
}

ImageResult<void> paint_gif_image(GifFileType* gif, std::span<std::uint8_t> canvas, std::uint64_t w,
                                  std::uint64_t h, int transparent) {
  const GifImageDesc d = gif->Image;
  // The image's own colour table takes precedence over the global one.
  const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
  if (!map || !map->Colors) return std::unexpected(ImageError::decoding("GIF: no colour table"));
  std::vector<GifPixelType> row(static_cast<std::size_t>(d.Width));
  for (int y : row_order(d.Height, d.Interlace)) {
    // Rows come from one sequential stream, so even a row below the canvas must be read before it
    // is skipped. On an error, rows already painted stay.
    if (DGifGetLine(gif, row.data(), d.Width) == GIF_ERROR) return std::unexpected(gif_error(gif->Error));
    const std::uint64_t cy = std::uint64_t(d.Top) + std::uint64_t(y);
    if (cy >= h) continue;
    for (int x = 0; x < d.Width; ++x) {
      const std::uint64_t cx = std::uint64_t(d.Left) + std::uint64_t(x);
      const int index = row[std::size_t(x)];
      // Skipped pixels keep what the canvas held, and a negative transparent index matches
      // nothing.
      if (cx >= w || index == transparent || index >= map->ColorCount) continue;
      std::uint8_t* px = canvas.data() + (cy * w + cx) * 4;
      const GifColorType& c = map->Colors[index];
      px[0] = c.Red, px[1] = c.Green, px[2] = c.Blue, px[3] = 255;
    }
  }
  return {};
}

}  // namespace tlib::image
