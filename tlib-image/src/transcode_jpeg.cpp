// JPEG to JPEG without a canvas: a decoder thread hands row batches through a small ring to the
// encoder on the calling thread, so decoding and encoding overlap and no whole image is held.
#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "decode_internal.hpp"
#include "jpeg_decode.hpp"
#include "jpeg_file_source.hpp"
#include "jpeg_writer.hpp"
#include "writers.hpp"

namespace tlib::image {

namespace {

constexpr std::uint32_t BATCH_ROWS = 16;  // the writer's rows per call
constexpr std::uint32_t RING_BATCHES = 4;

// What the header says about the input; decided before any pixel is decoded.
struct StreamPlan {
  std::uint32_t width = 0, height = 0;
  bool grey_rows = false;     // the decoder gives one grey byte a pixel
  bool watch_grey = false;    // colour rows that may all turn out grey
  std::optional<Bytes> icc;
  std::optional<Dpi> dpi;
};

class RowRing final : public JpegRowSource {
 public:
  RowRing(std::uint32_t width, std::uint32_t height, std::size_t bytes_per_pixel)
      : width_(width), height_(height), row_bytes_(std::size_t{width} * bytes_per_pixel),
        slots_(RING_BATCHES, Bytes(row_bytes_ * BATCH_ROWS)) {}

  // Consumer side, on the encoder's thread.
  bool fill(std::uint32_t first, std::uint32_t count, const std::uint8_t** rows) override {
    if (first % BATCH_ROWS != 0) return false;
    const std::uint32_t batch = first / BATCH_ROWS;
    std::unique_lock lock(m_);
    released_ = batch;  // the writer is done with every earlier batch
    cv_.notify_all();
    cv_.wait(lock, [&] { return failed_ || filled_ > batch; });
    if (failed_) return false;
    const Bytes& slot = slots_[batch % RING_BATCHES];
    for (std::uint32_t r = 0; r < count; ++r) rows[r] = slot.data() + std::size_t{r} * row_bytes_;
    return true;
  }

  // Producer side, on the decoder's thread: the slot for `batch`, once the writer has let it go.
  std::uint8_t* slot_for(std::uint32_t batch) {
    std::unique_lock lock(m_);
    cv_.wait(lock, [&] { return abandoned_ || batch < released_ + RING_BATCHES; });
    return abandoned_ ? nullptr : slots_[batch % RING_BATCHES].data();
  }
  void filled(std::uint32_t batches) {
    std::lock_guard lock(m_);
    filled_ = batches;
    cv_.notify_all();
  }
  void fail() {
    std::lock_guard lock(m_);
    failed_ = true;
    cv_.notify_all();
  }
  void abandon() {
    std::lock_guard lock(m_);
    abandoned_ = true;
    cv_.notify_all();
  }

  std::size_t row_bytes() const { return row_bytes_; }
  std::uint32_t height() const { return height_; }

 private:
  std::uint32_t width_, height_;
  std::size_t row_bytes_;
  std::vector<Bytes> slots_;
  std::mutex m_;
  std::condition_variable cv_;
  std::uint32_t filled_ = 0, released_ = 0;
  bool failed_ = false, abandoned_ = false;
};

// Everything the decoder thread touches, kept out of the frame that setjmp guards.
struct DecodeJob {
  jpeg_decompress_struct cinfo{};
  JpegErrors errors;
  jpeg_progress_mgr progress{};
  ByteView bytes;                           // the input, unless it is read from `file.file`
  JpegFileSource file{};
  RowRing* ring = nullptr;
  bool watch_grey = false;
  bool all_grey = true;
  bool complete = false;  // every row decoded, none short
};

bool rows_grey(const std::uint8_t* p, std::size_t pixels) {
  for (std::size_t i = 0; i < pixels; ++i, p += 4)
    if (p[0] != p[1] || p[0] != p[2]) return false;
  return true;
}

// Runs on the decoder thread; the header has been read on the caller's.
void decode_rows(DecodeJob& job) {
  if (setjmp(job.errors.abandon)) {
    job.ring->fail();
    return;
  }
  jpeg_start_decompress(&job.cinfo);
  const std::uint32_t height = job.ring->height();
  for (std::uint32_t batch = 0; batch * BATCH_ROWS < height; ++batch) {
    std::uint8_t* slot = job.ring->slot_for(batch);
    if (!slot) return;  // the writer gave up
    const std::uint32_t first = batch * BATCH_ROWS, count = std::min(BATCH_ROWS, height - first);
    for (std::uint32_t r = 0; r < count; ++r) {
      JSAMPROW row = slot + std::size_t{r} * job.ring->row_bytes();
      if (jpeg_read_scanlines(&job.cinfo, &row, 1) != 1) {
        job.ring->fail();
        return;
      }
    }
    if (job.watch_grey && job.all_grey)
      job.all_grey = rows_grey(slot, std::size_t{count} * job.cinfo.output_width);
    job.ring->filled(batch + 1);
  }
  job.complete = true;
}

// The resolution the header states: the kept APP0 and APP1 markers laid out again as the file
// has them, for read_resolution looks at nothing else before the image data.
std::optional<Dpi> marker_resolution(const jpeg_decompress_struct& cinfo) {
  Bytes head{0xFF, 0xD8};
  for (jpeg_saved_marker_ptr m = cinfo.marker_list; m; m = m->next) {
    if (m->marker != JPEG_APP0 && m->marker != JPEG_APP0 + 1) continue;
    const std::size_t length = std::size_t{m->data_length} + 2;
    head.insert(head.end(), {0xFF, static_cast<std::uint8_t>(m->marker), static_cast<std::uint8_t>(length >> 8),
                             static_cast<std::uint8_t>(length)});
    head.insert(head.end(), m->data, m->data + m->data_length);
  }
  head.insert(head.end(), {0xFF, 0xDA, 0x00, 0x00});
  return read_resolution(static_cast<std::uint8_t>(ImageKind::Jpeg), head);
}

// Reads the header and decides whether the rows may stream; nullopt sends the file the general way.
std::optional<StreamPlan> plan_stream(DecodeJob& job, const DecodeOptions& options) {
  if (setjmp(job.errors.abandon)) return std::nullopt;
  if (job.file.file) {
    create_jpeg_decompress(job.cinfo, job.errors, job.progress);
    attach_file_source(job.cinfo, job.file);
  } else {
    start_jpeg_decompress(job.cinfo, job.errors, job.progress, job.bytes);
  }
  jpeg_save_markers(&job.cinfo, JPEG_APP0, 0xFFFF);
  jpeg_read_header(&job.cinfo, TRUE);
  const J_COLOR_SPACE space = job.cinfo.jpeg_color_space;
  if (space != JCS_YCbCr && space != JCS_RGB && space != JCS_GRAYSCALE) return std::nullopt;
  if (!check_limits(job.cinfo.image_width, job.cinfo.image_height, options)) return std::nullopt;
  if (jpeg_marker_orientation(job.cinfo) != 1) return std::nullopt;
  JOCTET* icc = nullptr;
  unsigned int icc_len = 0;
  const bool have_icc = jpeg_read_icc_profile(&job.cinfo, &icc, &icc_len) && icc && icc_len > 0;
  StreamPlan plan;  // no library call below may jump past it
  if (have_icc) plan.icc = Bytes(icc, icc + icc_len);
  std::free(icc);
  // A profile the general path would convert with, rather than keep, needs the pixels.
  if (plan.icc && !(options.keep_icc && icc_is_rgb_or_gray(*plan.icc))) return std::nullopt;
  const bool rgb_profile = plan.icc && icc_is_rgb(*plan.icc);
  plan.dpi = marker_resolution(job.cinfo);
  plan.width = job.cinfo.image_width;
  plan.height = job.cinfo.image_height;
  plan.grey_rows = space == JCS_GRAYSCALE && !rgb_profile;
  plan.watch_grey = space != JCS_GRAYSCALE && !rgb_profile;
  job.cinfo.out_color_space = plan.grey_rows ? JCS_GRAYSCALE : JCS_EXT_RGBX;
  return plan;
}

std::optional<ImageResult<void>> transcode(DecodeJob& job, std::uint8_t quality, const DecodeOptions& options,
                                           ByteSink& sink) {
  struct Destroy {
    DecodeJob& job;
    ~Destroy() { jpeg_destroy_decompress(&job.cinfo); }
  } destroy{job};
  const auto plan = plan_stream(job, options);
  if (!plan) return std::nullopt;

  RowRing ring(plan->width, plan->height, plan->grey_rows ? 1 : 4);
  job.ring = &ring;
  job.watch_grey = plan->watch_grey;
  std::thread decoder;
  try {
    decoder = std::thread(decode_rows, std::ref(job));
  } catch (const std::system_error&) {
    return std::nullopt;
  }
  std::optional<ByteView> icc;
  if (plan->icc) icc = ByteView(*plan->icc);
  const JpegTarget target{plan->width, plan->height, quality, plan->grey_rows, icc, plan->dpi};
  auto encoded = write_jpeg_rows(target, ring, sink);
  ring.abandon();
  decoder.join();
  // A decode that failed, or colour rows that were all grey (written as one channel by the
  // general path), take the general path, which decides those the way it always has; so does
  // a file that could not be read to its end.
  if (!job.complete || (plan->watch_grey && job.all_grey) || job.file.read_failed) return std::nullopt;
  return encoded;
}

}  // namespace

std::optional<ImageResult<void>> transcode_jpeg(ByteView bytes, std::uint8_t quality, const DecodeOptions& options,
                                                ByteSink& sink) {
  if (detect_format(bytes) != ImageKind::Jpeg || bytes.size() > 0xFFFFFFFFu) return std::nullopt;
  auto job = std::make_unique<DecodeJob>();
  job->bytes = bytes;
  return transcode(*job, quality, options, sink);
}

std::optional<ImageResult<void>> transcode_jpeg(const platform::InputFile& file, std::uint8_t quality,
                                                const DecodeOptions& options, ByteSink& sink) {
  constexpr std::size_t SIGNATURE_BYTES = 16;
  const auto head = file.read_head(SIGNATURE_BYTES);
  // A file the general path would refuse to read is left to it, so it says why.
  if (!head || detect_format(*head) != ImageKind::Jpeg || file.size() > source_size_cap(ImageKind::Jpeg, options))
    return std::nullopt;
  auto job = std::make_unique<DecodeJob>();
  job->file.file = &file;
  return transcode(*job, quality, options, sink);
}

}  // namespace tlib::image
