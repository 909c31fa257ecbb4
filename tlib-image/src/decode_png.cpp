// PNG stills through libpng: every colour type and depth widened or scaled to 8-bit RGBA.
#include <png.h>

#include <csetjmp>
#include <cstring>

#include "decode_internal.hpp"
#include "decode_png_anim.hpp"

namespace tlib::image {

namespace {

// Decodes a PNG held in memory to 8-bit RGBA through libpng, whose errors leave by longjmp. The
// read callback takes bytes from this source, and the error callback stores its message here
// before jumping back into run_png. Results and other owning objects sit in a PngJob held by
// decode_png_still, so a jump skips no destructor of theirs. decode_png adds the animation flag
// once the still image has decoded.
struct PngSource {
  ByteView bytes;
  std::size_t pos = 0;
  char message[256] = {};
};

[[noreturn]] void on_png_error(png_structp png, png_const_charp msg) {
  auto* src = static_cast<PngSource*>(png_get_error_ptr(png));
  std::snprintf(src->message, sizeof src->message, "%s", msg ? msg : "PNG error");
  std::longjmp(png_jmpbuf(png), 1);
}

void on_png_warning(png_structp, png_const_charp) {}

void on_png_read(png_structp png, png_bytep out, png_size_t len) {
  auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
  // Cannot wrap, since pos moves only by lengths that passed this test. png_error does not return,
  // so the copy below never runs short.
  if (src->bytes.size() - src->pos < len) png_error(png, "unexpected end of file");
  std::memcpy(out, src->bytes.data() + src->pos, len);
  src->pos += len;
}

// Everything with a destructor lives here, outside the function that owns the jump buffer.
struct PngJob {
  // Must be set before run_png, as prepare_canvas dereferences it.
  const DecodeOptions* options = nullptr;
  NativeImage image;
  // Points into image.rgba, which must not be resized while libpng writes through these.
  std::vector<png_bytep> rows;
  // Set only by prepare_canvas; when libpng fails, the text is in PngSource::message instead.
  std::optional<ImageError> failure;
};

// Names the source layout, not the output. The number is bits per pixel, and tRNS counts as an
// alpha channel: 16-bit grey with tRNS is GrayA32. Depths below 8 are named as 8-bit.
std::string layout_name(int color_type, int bit_depth, bool has_trns) {
  const bool wide = bit_depth == 16;
  switch (color_type) {
    case PNG_COLOR_TYPE_GRAY:
      if (has_trns) return wide ? "GrayA32" : "GrayA16";
      return wide ? "Gray16" : "Gray8";
    case PNG_COLOR_TYPE_GRAY_ALPHA: return wide ? "GrayA32" : "GrayA16";
    case PNG_COLOR_TYPE_PALETTE: return has_trns ? "RGBA32" : "RGB24";
    case PNG_COLOR_TYPE_RGB:
      if (has_trns) return wide ? "RGBA64" : "RGBA32";
      return wide ? "RGB48" : "RGB24";
    case PNG_COLOR_TYPE_RGB_ALPHA: return wide ? "RGBA64" : "RGBA32";
    default: return "?";
  }
}

// Sets up the canvas once the header is known; false stops the decode with job.failure set.
bool prepare_canvas(PngJob& job, png_uint_32 w, png_uint_32 h, int channels, int bit_depth) {
  if (auto ok = check_limits(w, h, *job.options); !ok) {
    job.failure = ok.error();
    return false;
  }
  // Measures the image at its source depth, which can exceed the output: 16-bit RGBA takes 8 bytes
  // a pixel against 4 here.
  const auto native = checked_mul(w, h, std::uint64_t(channels) * (bit_depth == 16 ? 2 : 1));
  if (!native || *native > DECODER_ALLOC_LIMIT) {
    job.failure = alloc_limit_error(w, h);
    return false;
  }
  if (auto ok = allocate_pixels(job.image.rgba, std::uint64_t{w} * h * 4); !ok) {
    job.failure = ok.error();
    return false;
  }
  try {
    job.rows.resize(h);
  } catch (const std::bad_alloc&) {
    job.failure = ImageError::decoding("out of memory");
    return false;
  }
  // Widened before multiplying, so that large offsets do not overflow 32 bits.
  for (png_uint_32 y = 0; y < h; ++y) job.rows[y] = job.image.rgba.data() + std::size_t{y} * w * 4;
  job.image.width = w;
  job.image.height = h;
  return true;
}

// libpng owns both buffers, so they must be copied or parsed before the read struct is destroyed.
void take_metadata(PngJob& job, png_structp png, png_infop info) {
  png_charp name = nullptr;
  int compression = 0;
  png_bytep profile = nullptr;
  png_uint_32 profile_len = 0;
  if (png_get_iCCP(png, info, &name, &compression, &profile, &profile_len) && profile && profile_len > 0) {
    job.image.icc = Bytes(profile, profile + profile_len);
  }
  png_bytep exif = nullptr;
  png_uint_32 exif_len = 0;
  if (png_get_eXIf_1(png, info, &exif_len, &exif) && exif && exif_len > 0) {
    job.image.orientation = exif_orientation(ByteView(exif, exif_len));
  }
}

bool run_png(PngSource& src, PngJob& job) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &src, on_png_error, on_png_warning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  // Errors raised from here on return to this point with a nonzero value. png and info were set
  // earlier and do not change until they are destroyed, so they still hold good values after the
  // jump.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &src, on_png_read);
  // Profiles are kept verbatim: libpng's checks would drop ones other decoders accept.
  png_set_option(png, PNG_SKIP_sRGB_CHECK_PROFILE, PNG_OPTION_ON);
  // A bad checksum stays an error in critical chunks, while an ancillary chunk that has one is
  // dropped.
  png_set_crc_action(png, PNG_CRC_DEFAULT, PNG_CRC_WARN_DISCARD);
  png_read_info(png, info);

  png_uint_32 w = 0, h = 0;
  int bit_depth = 0, color_type = 0, interlace = 0;
  png_get_IHDR(png, info, &w, &h, &bit_depth, &color_type, &interlace, nullptr, nullptr);
  const bool has_trns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  job.image.pixel_format = layout_name(color_type, bit_depth, has_trns);
  int native_channels = png_get_channels(png, info) + (has_trns ? 1 : 0);
  // libpng reports one channel for a palette image, but its entries expand to RGB or RGBA.
  if (color_type == PNG_COLOR_TYPE_PALETTE) native_channels = has_trns ? 4 : 3;
  if (!prepare_canvas(job, w, h, native_channels, bit_depth)) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  take_metadata(job, png, info);

  // Expands palettes to RGB, low-depth grey to 8 bits and tRNS to alpha.
  png_set_expand(png);
  if (bit_depth == 16) png_set_scale_16(png);
  if (!(color_type & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
  // Adds an opaque alpha byte only where the row has no alpha yet.
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  // Must follow all the transforms, so that the row size below reflects them.
  png_read_update_info(png, info);
  // The row pointers are 4 * w bytes apart; a longer row would run into the next one or past the
  // buffer.
  if (png_get_rowbytes(png, info) != std::size_t{w} * 4) png_error(png, "unexpected row layout");
  png_read_image(png, job.rows.data());
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace

ImageResult<NativeImage> decode_png_still(ByteView bytes, const DecodeOptions& options) {
  PngSource src{bytes};
  PngJob job;
  job.options = &options;
  if (!run_png(src, job)) {
    // An own check's error goes first; the fixed text covers failures that left no message.
    if (job.failure) return std::unexpected(std::move(*job.failure));
    return std::unexpected(ImageError::decoding(src.message[0] ? src.message : "PNG error"));
  }
  return std::move(job.image);
}

ImageResult<NativeImage> decode_png(ByteView bytes, const DecodeOptions& options) {
  auto image = decode_png_still(bytes, options);
  // The test rebuilds frames and calls decode_png_still rather than this function, so it does not
  // recurse.
  if (image) image->animated = png_is_animated(bytes, options);
  return image;
}

}  // namespace tlib::image
