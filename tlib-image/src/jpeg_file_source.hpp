// A libjpeg source that reads the file a piece at a time, so that a decoder whose rows go
// straight on never holds the encoded bytes whole.
#pragma once

#include <cstdio>
#include <jpeglib.h>

#include <cstdint>
#include <vector>

#include "platform/file_read.hpp"

namespace tlib::image {

struct JpegFileSource {
  jpeg_source_mgr base;  // first, so the library's pointer is ours
  const platform::InputFile* file = nullptr;
  std::uint64_t offset = 0;  // of the next piece to read
  std::vector<JOCTET> buffer;
  bool read_failed = false;  // the data ended on a read error rather than at the file's end
};

// Reads from `source.file`; the end of the file, or a read error (noted in the source), ends the
// data as the memory source does: an end-of-image marker and a warning.
void attach_file_source(jpeg_decompress_struct& cinfo, JpegFileSource& source);

}  // namespace tlib::image
