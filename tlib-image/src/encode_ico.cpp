// ICO writer: one directory entry holding an RGBA PNG image.
#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "writers.hpp"

namespace tlib::image {

namespace {

constexpr std::uint32_t ICO_MAX_SIDE = 512;
constexpr std::uint32_t ICO_HEADER_BYTES = 6 + 16;  // directory and its one entry

struct PngJob {
  const std::uint8_t* pixels = nullptr;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  Bytes* out = nullptr;
  char message[256] = {};
};

void append_png(png_structp png, png_bytep data, std::size_t length) {
  auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
  job->out->insert(job->out->end(), data, data + length);
}

void flush_nothing(png_structp) {}

[[noreturn]] void png_failed(png_structp png, png_const_charp message) {
  auto* job = static_cast<PngJob*>(png_get_error_ptr(png));
  std::snprintf(job->message, sizeof job->message, "%s", message ? message : "libpng");
  png_longjmp(png, 1);
}

void ignore_warning(png_structp, png_const_charp) {}

// 8-bit RGBA, adaptive filters, fast deflate, no ancillary chunks. Only plain data lives in this
// frame, since libpng leaves it by longjmp on failure.
bool write_rgba_png(PngJob& job) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &job, png_failed, ignore_warning);
  if (!png) {
    std::snprintf(job.message, sizeof job.message, "png_create_write_struct");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    std::snprintf(job.message, sizeof job.message, "png_create_info_struct");
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &job, append_png, flush_nothing);
  png_set_IHDR(png, info, job.width, job.height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
  png_set_compression_level(png, Z_BEST_SPEED);
  png_write_info(png, info);
  const std::size_t stride = std::size_t{job.width} * 4;
  for (std::uint32_t y = 0; y < job.height; ++y) {
    png_write_row(png, job.pixels + y * stride);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

ImageResult<Bytes> encode_ico(const RgbaBuffer& buffer) {
  if (buffer.width > ICO_MAX_SIDE || buffer.height > ICO_MAX_SIDE) {
    return std::unexpected(ImageError::limits(buffer.width, buffer.height));
  }
  if (auto ok = check_buffer_len(buffer); !ok) return std::unexpected(ok.error());

  Bytes png;
  PngJob job;
  job.pixels = buffer.pixels.data();
  job.width = buffer.width;
  job.height = buffer.height;
  job.out = &png;
  if (!write_rgba_png(job)) return std::unexpected(ImageError::encoding(job.message));

  Bytes out;
  out.reserve(png.size() + ICO_HEADER_BYTES);
  put_le16(out, 0);  // reserved
  put_le16(out, 1);  // icon
  put_le16(out, 1);  // one image
  // A side of 256 or more is written as 0.
  out.push_back(static_cast<std::uint8_t>(buffer.width < 256 ? buffer.width : 0));
  out.push_back(static_cast<std::uint8_t>(buffer.height < 256 ? buffer.height : 0));
  out.push_back(0);  // no palette
  out.push_back(0);
  put_le16(out, 1);   // planes
  put_le16(out, 32);  // bits per pixel
  put_le32(out, static_cast<std::uint32_t>(png.size()));
  put_le32(out, ICO_HEADER_BYTES);
  out.insert(out.end(), png.begin(), png.end());
  return out;
}

}  // namespace tlib::image
