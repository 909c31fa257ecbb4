// JPEG writer over libjpeg-turbo's libjpeg interface.
#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

#include "jpeg_writer.hpp"
#include "writers.hpp"

namespace tlib::image {

namespace {

constexpr std::uint32_t JPEG_MAX_SIDE = 65535;
constexpr std::size_t ICC_CHUNK_BYTES = 65519;
constexpr std::size_t ICC_MAX_CHUNKS = 255;  // the chunk count is one byte
constexpr unsigned char ICC_MARKER_TAG[12] = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0};
constexpr int ICC_MARKER = JPEG_APP0 + 2;
constexpr JDIMENSION ROWS_PER_CALL = 16;

static_assert(JPEG_LIB_VERSION == 62, "the writer is built for the libjpeg 6.2 interface");

struct ErrorManager {
  jpeg_error_mgr base;  // first, so the library's pointer is ours
  std::jmp_buf abandon;
};

[[noreturn]] void abandon_encode(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->abandon, 1);
}

void ignore_message(j_common_ptr, int) {}

// Hands every filled working buffer to the sink; a sink that refuses it abandons the encode.
struct Destination {
  jpeg_destination_mgr base;
  ByteSink* sink;
  std::vector<JOCTET> buffer;
  bool refused = false;
};

void dest_init(j_compress_ptr cinfo) {
  auto* d = reinterpret_cast<Destination*>(cinfo->dest);
  d->base.next_output_byte = d->buffer.data();
  d->base.free_in_buffer = d->buffer.size();
}

void hand_over(j_compress_ptr cinfo, std::size_t used) {
  auto* d = reinterpret_cast<Destination*>(cinfo->dest);
  if (used != 0 && !d->sink->write(ByteView(d->buffer.data(), used))) {
    d->refused = true;
    abandon_encode(reinterpret_cast<j_common_ptr>(cinfo));
  }
  d->base.next_output_byte = d->buffer.data();
  d->base.free_in_buffer = d->buffer.size();
}

boolean dest_flush(j_compress_ptr cinfo) {
  hand_over(cinfo, reinterpret_cast<Destination*>(cinfo->dest)->buffer.size());
  return TRUE;
}

void dest_term(j_compress_ptr cinfo) {
  auto* d = reinterpret_cast<Destination*>(cinfo->dest);
  hand_over(cinfo, d->buffer.size() - d->base.free_in_buffer);
}

std::size_t working_buffer_size(std::uint32_t width, std::uint32_t height) {
  const std::uint64_t raw = std::uint64_t{width} * height / 8;
  const std::uint64_t rounded = (raw + 4095) / 4096 * 4096;
  return static_cast<std::size_t>(std::clamp<std::uint64_t>(rounded, 4096, 65536));
}

UINT16 density_of(double dpi) {
  const double r = std::round(dpi);  // half away from zero
  if (!(r >= 1)) return 1;
  if (r > 65535) return 65535;
  return static_cast<UINT16>(r);
}

// Everything the libjpeg calls need, prepared before the guarded section so that
// no object with a destructor lives in a frame that longjmp leaves.
struct JpegJob {
  JpegRowSource* source = nullptr;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int quality = 0;
  bool grey = false;
  std::optional<Dpi> dpi;
  std::optional<ByteView> icc;
  Destination* dest = nullptr;
  std::uint8_t* marker = nullptr;  // room for one ICC marker
  const char* failure = nullptr;  // a failure with its own text
};

bool sampling_ok(const jpeg_compress_struct& cinfo, JpegJob& job) {
  bool h_one = false, v_one = false;
  for (int i = 0; i < cinfo.num_components; ++i) {
    h_one = h_one || cinfo.comp_info[i].h_samp_factor == 1;
    v_one = v_one || cinfo.comp_info[i].v_samp_factor == 1;
  }
  if (!h_one) job.failure = "at least one h_samp_factor must be 1";
  else if (!v_one) job.failure = "at least one v_samp_factor must be 1";
  return h_one && v_one;
}

constexpr std::size_t ICC_MARKER_BYTES = sizeof ICC_MARKER_TAG + 2 + ICC_CHUNK_BYTES;

void write_icc_markers(jpeg_compress_struct& cinfo, ByteView icc, std::uint8_t* marker) {
  const std::size_t chunks = (icc.size() + ICC_CHUNK_BYTES - 1) / ICC_CHUNK_BYTES;
  std::memcpy(marker, ICC_MARKER_TAG, sizeof ICC_MARKER_TAG);
  for (std::size_t i = 0; i < chunks; ++i) {
    const std::size_t start = i * ICC_CHUNK_BYTES;
    const std::size_t n = std::min(ICC_CHUNK_BYTES, icc.size() - start);
    marker[12] = static_cast<unsigned char>(i + 1);
    marker[13] = static_cast<unsigned char>(chunks);
    std::memcpy(marker + 14, icc.data() + start, n);
    jpeg_write_marker(&cinfo, ICC_MARKER, marker, static_cast<unsigned>(n + 14));
  }
}

// Rows out of an RGBA buffer: colour rows as they stand, grey rows packed a batch at a time so
// that the packed copy stays in cache.
class BufferRows final : public JpegRowSource {
 public:
  BufferRows(const RgbaBuffer& buffer, bool grey)
      : rgba_(buffer.pixels.data()), width_(buffer.width), grey_(grey),
        batch_(grey ? std::size_t{ROWS_PER_CALL} * buffer.width : 0) {}
  bool fill(std::uint32_t first, std::uint32_t count, const std::uint8_t** rows) override {
    const std::uint8_t* rgba = rgba_ + std::size_t{first} * width_ * 4;
    if (!grey_) {
      for (std::uint32_t r = 0; r < count; ++r) rows[r] = rgba + std::size_t{r} * width_ * 4;
      return true;
    }
    for (std::size_t i = 0, n = std::size_t{count} * width_; i < n; ++i) batch_[i] = rgba[4 * i];
    for (std::uint32_t r = 0; r < count; ++r) rows[r] = batch_.data() + std::size_t{r} * width_;
    return true;
  }

 private:
  const std::uint8_t* rgba_;
  std::size_t width_;
  bool grey_;
  Bytes batch_;
};

// Returns false when the encode was abandoned or failed; job.failure then says why, or is null for
// a fatal library error.
bool run_libjpeg(JpegJob& job) {
  ErrorManager err;
  jpeg_compress_struct cinfo{};
  jpeg_std_error(&err.base);
  err.base.error_exit = abandon_encode;
  err.base.emit_message = ignore_message;
  cinfo.err = &err.base;
  if (setjmp(err.abandon)) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  // Colour rows go in as they stand, the alpha byte skipped by the library (no packed copy).
  cinfo.in_color_space = job.grey ? JCS_GRAYSCALE : JCS_EXT_RGBX;
  cinfo.input_components = job.grey ? 1 : 4;
  jpeg_set_defaults(&cinfo);
  cinfo.image_width = job.width;
  cinfo.image_height = job.height;
  jpeg_set_quality(&cinfo, job.quality, FALSE);
  if (job.dpi) {
    cinfo.density_unit = 1;
    cinfo.X_density = density_of(job.dpi->x);
    cinfo.Y_density = density_of(job.dpi->y);
  }
  // libjpeg-turbo stands in for mozjpeg; these two keep close to mozjpeg's default profile.
  jpeg_simple_progression(&cinfo);
  cinfo.optimize_coding = TRUE;
  if (!sampling_ok(cinfo, job)) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  job.dest->base.init_destination = dest_init;
  job.dest->base.empty_output_buffer = dest_flush;
  job.dest->base.term_destination = dest_term;
  cinfo.dest = &job.dest->base;
  jpeg_start_compress(&cinfo, TRUE);
  if (job.icc) write_icc_markers(cinfo, *job.icc, job.marker);

  const std::uint8_t* rows[ROWS_PER_CALL];
  while (cinfo.next_scanline < cinfo.image_height) {
    const JDIMENSION first = cinfo.next_scanline;
    const JDIMENSION count = std::min<JDIMENSION>(ROWS_PER_CALL, cinfo.image_height - first);
    if (!job.source->fill(first, count, rows)) {
      job.failure = "rows not available";
      jpeg_destroy_compress(&cinfo);
      return false;
    }
    if (jpeg_write_scanlines(&cinfo, const_cast<JSAMPARRAY>(rows), count) == 0) {
      job.failure = "jpeg_write_scanlines: no row written";
      jpeg_destroy_compress(&cinfo);
      return false;
    }
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

}  // namespace

std::optional<ByteView> jpeg_written_icc(std::optional<ByteView> icc, bool grey) {
  // A grey profile fits only a one-channel image; an RGB one is kept with RGB samples.
  if (!icc || !(icc_is_rgb(*icc) || (grey && icc_is_gray(*icc)))) return std::nullopt;
  // A profile past 255 markers cannot be numbered in one byte; leave it out rather than wrap.
  if (icc->empty() || icc->size() > ICC_MAX_CHUNKS * ICC_CHUNK_BYTES) return std::nullopt;
  return icc;
}

ImageResult<void> write_jpeg_rows(const JpegTarget& target, JpegRowSource& source, ByteSink& sink) {
  if (target.width > JPEG_MAX_SIDE || target.height > JPEG_MAX_SIDE) {
    return std::unexpected(ImageError::limits(target.width, target.height));
  }
  Destination dest{};
  dest.sink = &sink;
  dest.buffer.resize(working_buffer_size(target.width, target.height));
  JpegJob job;
  job.source = &source;
  job.width = target.width;
  job.height = target.height;
  job.quality = target.quality;
  job.grey = target.grey;
  job.dpi = target.dpi;
  job.icc = jpeg_written_icc(target.icc, target.grey);
  job.dest = &dest;
  Bytes marker;
  if (job.icc) marker.resize(ICC_MARKER_BYTES);
  job.marker = marker.data();
  if (!run_libjpeg(job)) {
    if (dest.refused) return std::unexpected(ImageError::encoding(sink.failure()));
    return std::unexpected(ImageError::encoding(job.failure ? job.failure : "mozjpeg"));
  }
  return {};
}

ImageResult<void> encode_jpeg(const RgbaBuffer& buffer, std::uint8_t quality, std::optional<ByteView> icc,
                              std::optional<Dpi> dpi, ByteSink& sink) {
  if (buffer.width > JPEG_MAX_SIDE || buffer.height > JPEG_MAX_SIDE) {
    return std::unexpected(ImageError::limits(buffer.width, buffer.height));
  }
  if (auto ok = check_buffer_len(buffer); !ok) return std::unexpected(ok.error());
  const bool grey = !(icc && icc_is_rgb(*icc)) && all_grey(buffer.pixels);
  BufferRows rows(buffer, grey);
  return write_jpeg_rows(JpegTarget{buffer.width, buffer.height, quality, grey, icc, dpi}, rows, sink);
}

}  // namespace tlib::image
