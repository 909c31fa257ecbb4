// ICO writer: one directory entry holding an RGBA PNG image.
#include <png.h>
#include <zlib.h>

#include "writers.hpp"

namespace tlib::image {

namespace {

constexpr std::uint32_t ICO_MAX_SIDE = 512;
constexpr std::uint32_t ICO_HEADER_BYTES = 6 + 16;  // directory and its one entry

}  // namespace

ImageResult<Bytes> encode_ico(const RgbaBuffer& buffer) {
  if (buffer.width > ICO_MAX_SIDE || buffer.height > ICO_MAX_SIDE) {
    return std::unexpected(ImageError::limits(buffer.width, buffer.height));
  }
  // 8-bit RGBA, adaptive filters, fast deflate, no ancillary chunks.
  auto png = encode_rgba_png(buffer, Z_BEST_SPEED, PNG_ALL_FILTERS);
  if (!png) return std::unexpected(png.error());

  Bytes out;
  out.reserve(png->size() + ICO_HEADER_BYTES);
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
  put_le32(out, static_cast<std::uint32_t>(png->size()));
  put_le32(out, ICO_HEADER_BYTES);
  out.insert(out.end(), png->begin(), png->end());
  return out;
}

}  // namespace tlib::image
