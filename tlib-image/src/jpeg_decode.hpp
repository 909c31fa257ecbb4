// What the JPEG readers share: the canvas decoder, the banded row reader and the row-by-row transcoder.
#pragma once

#include <cstdio>
#include <jpeglib.h>

#include <csetjmp>

#include "tlib_image/image.hpp"

namespace tlib::image {

struct JpegErrors {
  jpeg_error_mgr base;  // first, so the library's pointer is ours
  std::jmp_buf abandon;
  char message[JMSG_LENGTH_MAX] = {};
};

// Creates the decompressor with our error exit (a longjmp to errors.abandon, which the caller
// has set), no warnings, the progressive-scan guard, the memory ceiling, and the Exif and ICC
// markers kept; its source is the caller's to attach.
void create_jpeg_decompress(jpeg_decompress_struct& cinfo, JpegErrors& errors, jpeg_progress_mgr& progress);
// The same over `bytes`.
void start_jpeg_decompress(jpeg_decompress_struct& cinfo, JpegErrors& errors, jpeg_progress_mgr& progress,
                           ByteView bytes);
// The Exif orientation among the kept markers; 1 without one.
std::uint8_t jpeg_marker_orientation(const jpeg_decompress_struct& cinfo);
// The scale denominator (1, 2 or 4) the options' reduce bounds allow for this header.
unsigned jpeg_reduce_denominator(const jpeg_decompress_struct& cinfo, const DecodeOptions& o, std::uint8_t orientation);
// `n` pixels of Adobe (inverted) CMYK into opaque RGBA by the plain formula.
void jpeg_cmyk_to_rgba(const std::uint8_t* cmyk, std::uint8_t* rgba, std::size_t n);

}  // namespace tlib::image
