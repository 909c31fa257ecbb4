// Lossy WebP of an opaque image the writer may consume. libwebp's simple call would hold the
// canvas and the encoder's YUV planes in full at once; here the rows are converted into the
// planes a band at a time and each band's canvas pages go back to the system as soon as it is
// converted. One thread does it: next to the encode it costs little, and worker threads would
// keep the bands' buffers in arenas of their own. The planes are what one whole import gives (even bands
// convert alone, row pair by row pair), so the file is the simple call's, byte for byte.
#include <sys/mman.h>
#include <unistd.h>
#include <webp/encode.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "encode_webp.hpp"
#include "writers.hpp"

namespace tlib::image {

namespace {

constexpr int BAND_ROWS = 64;  // even: a band converts whole row pairs

// Pages wholly inside [begin, end) are given back; they read as zero afterwards.
void release_pages(std::uint8_t* begin, std::uint8_t* end) {
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(begin) + page - 1) & ~(page - 1);
  const std::uintptr_t last = reinterpret_cast<std::uintptr_t>(end) & ~(page - 1);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
}

void copy_plane(const std::uint8_t* from, int from_stride, std::uint8_t* to, int to_stride, int width, int rows) {
  for (int r = 0; r < rows; ++r)
    std::memcpy(to + std::size_t(r) * to_stride, from + std::size_t(r) * from_stride, static_cast<std::size_t>(width));
}

struct PictureFree {
  WebPPicture& pic;
  ~PictureFree() { WebPPictureFree(&pic); }
};

// One band of rows into the picture's planes; false when libwebp could not convert it.
bool convert_band(std::uint8_t* rgba, int width, int first, int rows, WebPPicture& whole) {
  WebPPicture band;
  if (!WebPPictureInit(&band)) return false;
  PictureFree free_band{band};
  band.use_argb = 0;
  band.width = width;
  band.height = rows;
  const int stride = width * 4;
  if (!WebPPictureImportRGBX(&band, rgba + std::size_t(first) * stride, stride)) return false;
  copy_plane(band.y, band.y_stride, whole.y + std::size_t(first) * whole.y_stride, whole.y_stride, width, rows);
  const int uv_width = (width + 1) / 2, uv_rows = (rows + 1) / 2, uv_first = first / 2;
  copy_plane(band.u, band.uv_stride, whole.u + std::size_t(uv_first) * whole.uv_stride, whole.uv_stride, uv_width, uv_rows);
  copy_plane(band.v, band.uv_stride, whole.v + std::size_t(uv_first) * whole.uv_stride, whole.uv_stride, uv_width, uv_rows);
  release_pages(rgba + std::size_t(first) * stride, rgba + std::size_t(first + rows) * stride);
  return true;
}

}  // namespace

ImageResult<Bytes> encode_webp_consuming(RgbaBuffer&& buffer, std::uint8_t quality, std::optional<ByteView> icc) {
  if (buffer.width > WEBP_MAX_SIDE || buffer.height > WEBP_MAX_SIDE || !check_buffer_len(buffer) ||
      !all_opaque(buffer.pixels))
    return encode_webp(buffer, false, quality, icc);
  const int w = static_cast<int>(buffer.width), h = static_cast<int>(buffer.height);
  WebPConfig config;
  WebPPicture pic;
  if (!WebPConfigPreset(&config, WEBP_PRESET_DEFAULT, static_cast<float>(quality)) || !WebPPictureInit(&pic))
    return std::unexpected(ImageError::encoding("WebPEncode"));
  PictureFree free_pic{pic};
  pic.use_argb = 0;
  pic.colorspace = WEBP_YUV420;
  pic.width = w;
  pic.height = h;
  if (!WebPPictureAlloc(&pic)) return std::unexpected(ImageError::encoding("out of memory"));

  for (int first = 0; first < h; first += BAND_ROWS) {
    if (!convert_band(buffer.pixels.data(), w, first, std::min(BAND_ROWS, h - first), pic))
      return std::unexpected(ImageError::encoding("WebPEncode"));
  }
  // The canvas is spent; nothing reads it again.
  Bytes().swap(buffer.pixels);

  WebPMemoryWriter writer;
  WebPMemoryWriterInit(&writer);
  pic.writer = WebPMemoryWrite;
  pic.custom_ptr = &writer;
  const bool encoded = WebPEncode(&config, &pic) != 0;
  WebPPictureFree(&pic);
  if (!encoded || writer.size == 0) {
    WebPMemoryWriterClear(&writer);
    return std::unexpected(ImageError::encoding("WebPEncode"));
  }
  Bytes out(writer.mem, writer.mem + writer.size);
  WebPMemoryWriterClear(&writer);
  if (icc && icc_is_rgb(*icc)) return embed_webp_icc(std::move(out), *icc, buffer.width, buffer.height, false);
  return out;
}

}  // namespace tlib::image
