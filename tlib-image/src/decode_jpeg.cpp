// JPEG through libjpeg-turbo, decoded straight into RGBA; CMYK/YCCK are inverted Adobe-style.
#include <cstdio>
#include <jpeglib.h>

#include <csetjmp>
#include <utility>
#include <cstring>

#include "decode_internal.hpp"
#include "jpeg_decode.hpp"

namespace tlib::image {

namespace {

// Progressive files with absurd scan counts cost minutes of CPU for no pixels.
constexpr int MAX_PROGRESSIVE_SCANS = 1000;

[[noreturn]] void on_jpeg_error(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<JpegErrors*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->abandon, 1);
}

// Warnings (a truncated scan, a bad marker) still give an image, as other viewers show it.
void on_jpeg_message(j_common_ptr, int) {}

void on_jpeg_progress(j_common_ptr cinfo) {
  if (cinfo->is_decompressor) {
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->progressive_mode && d->input_scan_number > MAX_PROGRESSIVE_SCANS) {
      std::snprintf(reinterpret_cast<JpegErrors*>(cinfo->err)->message, JMSG_LENGTH_MAX,
                    "too many progressive scans");
      std::longjmp(reinterpret_cast<JpegErrors*>(cinfo->err)->abandon, 1);
    }
  }
}

}  // namespace

void create_jpeg_decompress(jpeg_decompress_struct& cinfo, JpegErrors& errors, jpeg_progress_mgr& progress) {
  cinfo.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = on_jpeg_error;
  errors.base.emit_message = on_jpeg_message;
  progress.progress_monitor = on_jpeg_progress;
  jpeg_create_decompress(&cinfo);
  cinfo.progress = &progress;
  cinfo.mem->max_memory_to_use = static_cast<long>(DECODER_ALLOC_LIMIT);
  jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xFFFF);
  jpeg_save_markers(&cinfo, JPEG_APP0 + 2, 0xFFFF);
}

void start_jpeg_decompress(jpeg_decompress_struct& cinfo, JpegErrors& errors, jpeg_progress_mgr& progress,
                           ByteView bytes) {
  create_jpeg_decompress(cinfo, errors, progress);
  jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
}

std::uint8_t jpeg_marker_orientation(const jpeg_decompress_struct& cinfo) {
  for (jpeg_saved_marker_ptr m = cinfo.marker_list; m; m = m->next) {
    if (m->marker == JPEG_APP0 + 1 && m->data_length >= 6 && std::memcmp(m->data, "Exif\0\0", 6) == 0) {
      return exif_orientation(ByteView(m->data + 6, m->data_length - 6));
    }
  }
  return 1;
}

// An eighth is each block's average alone: too coarse for the resize after it to hide.
constexpr unsigned SCALE_DENOMINATORS[] = {4, 2};

// The smallest scale libjpeg can decode at that keeps the sides the caller asked for; the
// bounds are in display orientation, the scale in stored orientation.
unsigned jpeg_reduce_denominator(const jpeg_decompress_struct& cinfo, const DecodeOptions& o, std::uint8_t orientation) {
  std::uint64_t min_w = o.reduce_min_width, min_h = o.reduce_min_height;
  if (min_w == 0 && min_h == 0) return 1;
  if (orientation >= 5 && orientation <= 8) std::swap(min_w, min_h);
  for (unsigned d : SCALE_DENOMINATORS) {
    const std::uint64_t w = (std::uint64_t{cinfo.image_width} + d - 1) / d;
    const std::uint64_t h = (std::uint64_t{cinfo.image_height} + d - 1) / d;
    if (w >= min_w && h >= min_h) return d;
  }
  return 1;
}

// Adobe writes CMYK inverted, which is what libjpeg hands back; multiply through K.
void jpeg_cmyk_to_rgba(const std::uint8_t* cmyk, std::uint8_t* rgba, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i, cmyk += 4, rgba += 4) {
    const unsigned k = cmyk[3];
    rgba[0] = static_cast<std::uint8_t>((cmyk[0] * k + 127) / 255);
    rgba[1] = static_cast<std::uint8_t>((cmyk[1] * k + 127) / 255);
    rgba[2] = static_cast<std::uint8_t>((cmyk[2] * k + 127) / 255);
    rgba[3] = 255;
  }
}

namespace {

struct JpegJob {
  const DecodeOptions* options = nullptr;
  NativeImage image;
  std::optional<ImageError> failure;
  Bytes cmyk_row;
  // Held by the job, not the decoding frame: an error longjmps out of that frame.
  std::unique_ptr<CmykToSrgb> cmyk_profile;
};

bool prepare(JpegJob& job, j_decompress_ptr cinfo) {
  if (auto ok = check_limits(cinfo->image_width, cinfo->image_height, *job.options); !ok) {
    job.failure = ok.error();
    return false;
  }
  const unsigned denominator = jpeg_reduce_denominator(*cinfo, *job.options, job.image.orientation);
  if (denominator > 1) {
    cinfo->scale_num = 1;
    cinfo->scale_denom = denominator;
    jpeg_calc_output_dimensions(cinfo);
    job.image.full_width = cinfo->image_width;
    job.image.full_height = cinfo->image_height;
  }
  const std::uint64_t w = denominator > 1 ? cinfo->output_width : cinfo->image_width;
  const std::uint64_t h = denominator > 1 ? cinfo->output_height : cinfo->image_height;
  const auto native = checked_mul(w, h, static_cast<std::uint64_t>(cinfo->num_components));
  if (!native || *native > DECODER_ALLOC_LIMIT) {
    job.failure = alloc_limit_error(w, h);
    return false;
  }
  if (auto ok = allocate_pixels(job.image.rgba, w * h * 4); !ok) {
    job.failure = ok.error();
    return false;
  }
  if (cinfo->out_color_space == JCS_CMYK) {
    if (auto ok = allocate_pixels(job.cmyk_row, w * 4); !ok) {
      job.failure = ok.error();
      return false;
    }
  }
  job.image.width = static_cast<std::uint32_t>(w);
  job.image.height = static_cast<std::uint32_t>(h);
  return true;
}

void take_markers(JpegJob& job, j_decompress_ptr cinfo) {
  job.image.orientation = jpeg_marker_orientation(*cinfo);
  JOCTET* icc = nullptr;
  unsigned int icc_len = 0;
  if (jpeg_read_icc_profile(cinfo, &icc, &icc_len) && icc && icc_len > 0) {
    job.image.icc = Bytes(icc, icc + icc_len);
  }
  std::free(icc);
}

bool run_jpeg(ByteView bytes, JpegJob& job, JpegErrors& errors) {
  jpeg_decompress_struct cinfo;
  std::memset(&cinfo, 0, sizeof cinfo);
  jpeg_progress_mgr progress{};
  if (setjmp(errors.abandon)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  start_jpeg_decompress(cinfo, errors, progress, bytes);
  jpeg_read_header(&cinfo, TRUE);

  const bool grey = cinfo.jpeg_color_space == JCS_GRAYSCALE;
  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
  job.image.pixel_format = grey ? "Gray8" : "RGB24";
  take_markers(job, &cinfo);
  if (!prepare(job, &cinfo)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }

  // A CMYK file with its own profile is converted through it; without one, the plain formula.
  if (cmyk && job.image.icc) {
    job.cmyk_profile = CmykToSrgb::open(*job.image.icc, true);
    if (job.cmyk_profile) job.image.icc.reset();
  }
  jpeg_start_decompress(&cinfo);
  const std::size_t stride = std::size_t{job.image.width} * 4;
  while (cinfo.output_scanline < cinfo.output_height) {
    std::uint8_t* row = job.image.rgba.data() + cinfo.output_scanline * stride;
    JSAMPROW target = cmyk ? job.cmyk_row.data() : row;
    if (jpeg_read_scanlines(&cinfo, &target, 1) != 1) break;
    if (job.cmyk_profile) job.cmyk_profile->convert(job.cmyk_row.data(), row, job.image.width);
    else if (cmyk) jpeg_cmyk_to_rgba(job.cmyk_row.data(), row, job.image.width);
  }
  // Trailing garbage after the last scan is no reason to lose the picture.
  jpeg_abort_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

}  // namespace

ImageResult<NativeImage> decode_jpeg(ByteView bytes, const DecodeOptions& options) {
  if (bytes.size() > 0xFFFFFFFFu) return std::unexpected(ImageError::decoding("file too large"));
  JpegJob job;
  job.options = &options;
  JpegErrors errors;
  if (!run_jpeg(bytes, job, errors)) {
    if (job.failure) return std::unexpected(std::move(*job.failure));
    return std::unexpected(ImageError::decoding(errors.message[0] ? errors.message : "JPEG error"));
  }
  return std::move(job.image);
}

}  // namespace tlib::image
