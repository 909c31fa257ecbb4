// Camera RAW through libraw: the default development to 8-bit RGB with the camera's flip.
#include <libraw/libraw.h>

#include <memory>

#include "system_decoder_kinds.hpp"

namespace tlib::image {

namespace {

// Both deleters hand libraw's memory back to libraw. The processed image is declared after the
// handle below, so it is freed first.
struct RawDeleter {
  void operator()(libraw_data_t* d) const { libraw_close(d); }
};
struct ProcessedDeleter {
  void operator()(libraw_processed_image_t* p) const { libraw_dcraw_clear_mem(p); }
};

}  // namespace

ImageResult<std::optional<SystemImage>> read_with_libraw(ByteView bytes, const DecodeOptions& options) {
  const std::optional<SystemImage> failed;
  std::unique_ptr<libraw_data_t, RawDeleter> raw(libraw_init(0));
  if (!raw) return failed;
  // The handle reads from the caller's buffer in place, so the bytes must last until unpacking is
  // done.
  if (libraw_open_buffer(raw.get(), const_cast<std::uint8_t*>(bytes.data()), bytes.size()) != LIBRAW_SUCCESS) {
    return failed;
  }
  // The flip turns the sensor's sides into the picture's.
  const bool swap = raw->sizes.flip & 4;
  // Bit 4 is set in the quarter-turn flips 5 and 6 but not in 3, a half turn. A 6000 x 4000 sensor
  // with flip 6 is checked, and reported, as 4000 x 6000.
  const std::uint64_t w = swap ? raw->sizes.height : raw->sizes.width;
  const std::uint64_t h = swap ? raw->sizes.width : raw->sizes.height;
  if (auto ok = check_limits(w, h, options); !ok) return std::unexpected(ok.error());
  // These must be set before libraw_dcraw_process, which reads them; the 8 here is what the bits
  // test below expects.
  raw->params.output_bps = 8;
  raw->params.use_camera_wb = 1;
  if (libraw_unpack(raw.get()) != LIBRAW_SUCCESS || libraw_dcraw_process(raw.get()) != LIBRAW_SUCCESS) return failed;
  int err = 0;
  std::unique_ptr<libraw_processed_image_t, ProcessedDeleter> img(libraw_dcraw_make_mem_image(raw.get(), &err));
  if (!img || img->type != LIBRAW_IMAGE_BITMAP || img->bits != 8 || (img->colors != 3 && img->colors != 1)) {
    return failed;
  }
  const std::uint64_t iw = img->width, ih = img->height, colors = img->colors;
  if (auto ok = check_limits(iw, ih, options); !ok) return std::unexpected(ok.error());
  // The loop reads iw * ih * colors bytes, so a shorter buffer is refused: 10 x 10 in three
  // colours needs 300.
  if (img->data_size < iw * ih * colors) return failed;
  SystemImage out;
  out.width = std::uint32_t(iw);
  out.height = std::uint32_t(ih);
  if (!allocate_pixels(out.rgba, iw * ih * 4)) return failed;
  // Widens each pixel to RGBA with full alpha. With three colours, pixel 2 goes from bytes 6..8 to
  // 8..11; with one, the grey byte is used three times.
  for (std::uint64_t i = 0; i < iw * ih; ++i) {
    const std::uint8_t* s = img->data + i * colors;
    std::uint8_t* d = out.rgba.data() + i * 4;
    d[0] = s[0], d[1] = s[colors == 3 ? 1 : 0], d[2] = s[colors == 3 ? 2 : 0], d[3] = 255;
  }
  return std::optional<SystemImage>(std::move(out));
}

}  // namespace tlib::image
