/*
 * Lets libjpeg pull a file through one reusable buffer. The callbacks recover their state from
 * cinfo->src, and offset always points just past the bytes already buffered, so filling and
 * skipping both move it forward.
 */
#include "jpeg_file_source.hpp"

#include <jerror.h>

namespace tlib::image {

namespace {

constexpr std::size_t PIECE_BYTES = 64 * 1024;
constexpr JOCTET FAKE_EOI[2] = {0xFF, JPEG_EOI};

JpegFileSource& source_of(j_decompress_ptr cinfo) { return *reinterpret_cast<JpegFileSource*>(cinfo->src); }

void init_source(j_decompress_ptr) {}
void term_source(j_decompress_ptr) {}

boolean fill_input_buffer(j_decompress_ptr cinfo) {
  JpegFileSource& s = source_of(cinfo);
  const auto got = s.file->read_at(s.offset, s.buffer.data(), s.buffer.size());
  if (!got || *got == 0) {
    // Only a failed read sets the flag, and it stays set; a plain end of file leaves it alone.
    s.read_failed = s.read_failed || !got;
    WARNMS(cinfo, JWRN_JPEG_EOF);
    s.base.next_input_byte = FAKE_EOI;
    s.base.bytes_in_buffer = sizeof FAKE_EOI;
    return TRUE;
  }
  s.offset += *got;
  s.base.next_input_byte = s.buffer.data();
  s.base.bytes_in_buffer = *got;
  return TRUE;
}

void skip_input_data(j_decompress_ptr cinfo, long count) {
  if (count <= 0) return;
  JpegFileSource& s = source_of(cinfo);
  const auto n = static_cast<std::size_t>(count);
  if (n <= s.base.bytes_in_buffer) {
    s.base.next_input_byte += n;
    s.base.bytes_in_buffer -= n;
    return;
  }
  // Past what is buffered: the next piece is read from beyond the skipped bytes.
  s.offset += n - s.base.bytes_in_buffer;
  s.base.bytes_in_buffer = 0;
}

}  // namespace

void attach_file_source(jpeg_decompress_struct& cinfo, JpegFileSource& source) {
  source.buffer.resize(PIECE_BYTES);
  source.offset = 0;
  source.base.init_source = init_source;
  source.base.fill_input_buffer = fill_input_buffer;
  source.base.skip_input_data = skip_input_data;
  source.base.resync_to_restart = jpeg_resync_to_restart;
  source.base.term_source = term_source;
  source.base.next_input_byte = nullptr;
  // Starting empty forces a fill on the first read, so source.file must be set by then. cinfo
  // keeps a pointer into source, which must outlive its use.
  source.base.bytes_in_buffer = 0;
  cinfo.src = &source.base;
}

}  // namespace tlib::image
