// The JPEG writer fed row by row, for callers whose rows never sit in one buffer.
#pragma once

#include <cstdint>
#include <optional>

#include "tlib_image/image.hpp"

namespace tlib::image {

// Hands the writer `count` rows from `first` on: RGBX (4 bytes a pixel) for colour, 1 byte for
// grey. The pointers stay valid until the next call. False abandons the encode.
class JpegRowSource {
 public:
  virtual bool fill(std::uint32_t first, std::uint32_t count, const std::uint8_t** rows) = 0;

 protected:
  ~JpegRowSource() = default;
};

struct JpegTarget {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint8_t quality = 75;
  bool grey = false;              // one channel: the rows are grey bytes
  std::optional<ByteView> icc;    // written when it suits the channels (an RGB or, for grey, a GRAY profile)
  std::optional<Dpi> dpi;
};

ImageResult<void> write_jpeg_rows(const JpegTarget& target, JpegRowSource& source, ByteSink& sink);

}  // namespace tlib::image
