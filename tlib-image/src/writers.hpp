// The still-image writers behind encode_image, and the pixel routines they share.
// Each writer receives the buffer after encode_image's resolution and profile rules.
#pragma once

#include "tlib_image/image.hpp"

namespace tlib::image {

enum class PixelLayout : std::uint8_t { Grey, GreyAlpha, Rgb, Rgba };

struct PackedPixels {
  Bytes bytes;
  PixelLayout layout = PixelLayout::Rgba;
};

ImageResult<void> check_buffer_len(const RgbaBuffer& buffer);
PackedPixels pack_pixels(ByteView rgba, bool grey, bool alpha);
// Scans stop at the first pixel that fails them.
bool all_grey(ByteView rgba);
bool all_opaque(ByteView rgba);
// Profile class tests on raw ICC bytes (bytes 16..19 of the header).
bool icc_is_rgb(ByteView icc);
bool icc_is_gray(ByteView icc);

// Little-endian appenders for the writers that lay out their own headers.
inline void put_le16(Bytes& b, std::uint16_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void put_le32(Bytes& b, std::uint32_t v) {
  put_le16(b, static_cast<std::uint16_t>(v));
  put_le16(b, static_cast<std::uint16_t>(v >> 16));
}

ImageResult<void> encode_jpeg(const RgbaBuffer& buffer, std::uint8_t quality, std::optional<ByteView> icc,
                              std::optional<Dpi> dpi, ByteSink& sink);
ImageResult<void> encode_png(const RgbaBuffer& buffer, std::optional<ByteView> icc, std::optional<Dpi> dpi,
                             ByteSink& sink);
ImageResult<Bytes> encode_tiff(const RgbaBuffer& buffer, std::optional<ByteView> icc,
                               std::optional<Dpi> dpi);
// 8-bit RGBA as it stands, with no ancillary chunk (for containers that hold a PNG).
ImageResult<Bytes> encode_rgba_png(const RgbaBuffer& buffer, int zlib_level, int row_filters);
ImageResult<Bytes> encode_bmp(const RgbaBuffer& buffer, std::optional<Dpi> dpi);
ImageResult<Bytes> encode_ico(const RgbaBuffer& buffer);
ImageResult<Bytes> encode_gif_still(const RgbaBuffer& buffer);
ImageResult<Bytes> encode_webp(const RgbaBuffer& buffer, bool lossless, std::uint8_t quality,
                               std::optional<ByteView> icc);
// Lossy WebP that spends the buffer as it goes (an opaque image; others as encode_webp).
ImageResult<Bytes> encode_webp_consuming(RgbaBuffer&& buffer, std::uint8_t quality, std::optional<ByteView> icc);

}  // namespace tlib::image
