// A sequential JPEG read as bands of rows by several decompressors over the same bytes: each
// reader entropy-decodes the rows before its band without reconstructing them, so the bands'
// pixel work runs side by side while the one unavoidably sequential part, Huffman decoding,
// is repeated only as far as each band starts.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "tlib_image/image.hpp"

namespace tlib::image {

class JpegRowReader;

class JpegRows {
 public:
  // The file's layout when its rows can be read in bands and come out exactly as the whole decode
  // gives them (a baseline Huffman-coded JPEG in stored orientation whose profile, if any, is kept
  // or is the CMYK one it is converted through). None otherwise, or when the whole decode would
  // refuse the file: that decode is then the way, and its error the reason.
  static std::optional<JpegRows> open(ByteView bytes, const DecodeOptions& options);

  // The decode's report without pixels: sizes (reduced when the options allow), pixel form,
  // profile, resolution, kind.
  const DecodedImage& header() const { return header_; }
  std::uint32_t width() const { return header_.width; }
  std::uint32_t height() const { return header_.height; }

  // A decompressor whose first row is `first` (< height). The bytes must outlive it.
  ImageResult<std::unique_ptr<JpegRowReader>> reader(std::uint32_t first) const;

 private:
  JpegRows() = default;
  ByteView bytes_;
  DecodedImage header_;
  unsigned denominator_ = 1;
  bool cmyk_ = false;
  std::optional<Bytes> cmyk_profile_;
};

class JpegRowReader {
 public:
  ~JpegRowReader();
  JpegRowReader(const JpegRowReader&) = delete;
  JpegRowReader& operator=(const JpegRowReader&) = delete;

  // The index of the row next_row() gives.
  std::uint32_t row() const;
  // The next row as RGBA (opaque), valid until the next call; an error ends the reader.
  ImageResult<const std::uint8_t*> next_row();

  struct State;  // the decompressor, defined where libjpeg is

 private:
  friend class JpegRows;
  explicit JpegRowReader(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace tlib::image
