// Pieces shared by the decoding paths: limits, canvases, orientation, colour, the system decoder.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "tlib_image/image.hpp"

namespace tlib::image {

std::string_view kind_display_name(std::uint8_t kind);

// The general decoders' own allocation ceiling; exceeding it is a decoding error, not Limits.
inline constexpr std::uint64_t DECODER_ALLOC_LIMIT = 536870912;
// Over the allocation ceiling is a size refusal like the pixel limits: no other decoder would
// do better, so nobody should retry.
inline ImageError alloc_limit_error(std::uint64_t w, std::uint64_t h) {
  return ImageError::limits(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h));
}

// Accepts (w, h) when neither side is 0, both fit max_side and w*h (64-bit) fits max_pixels.
ImageResult<void> check_limits(std::uint64_t w, std::uint64_t h, const DecodeOptions& options);
// Opaque black w*h*4 buffer, or Limits; sides above 0xFFFFFFFF are clamped first.
ImageResult<Bytes> new_rgba_canvas(std::uint64_t w, std::uint64_t h, std::uint64_t max_pixels,
                                   std::uint32_t max_side);
// Reserves a pixel buffer of `bytes` bytes without a crash on exhaustion.
ImageResult<void> allocate_pixels(Bytes& out, std::uint64_t bytes);
// Checked a*b (and a*b*c) for sizes taken from file fields.
std::optional<std::uint64_t> checked_mul(std::uint64_t a, std::uint64_t b);
std::optional<std::uint64_t> checked_mul(std::uint64_t a, std::uint64_t b, std::uint64_t c);

// Linear float RGBA to 8-bit sRGB RGBA.
Bytes float_to_srgb8(std::span<const float> rgba);

// What a format decoder hands back to the general path: 8-bit RGBA in stored orientation.
struct NativeImage {
  Bytes rgba;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::string pixel_format = "?";
  std::optional<Bytes> icc;
  std::uint8_t orientation = 1;  // Exif value 1..8
  bool animated = false;
  std::uint32_t full_width = 0;  // stored orientation, when decoded at a reduced scale
  std::uint32_t full_height = 0;
};

ImageResult<NativeImage> decode_png(ByteView bytes, const DecodeOptions& options);
ImageResult<NativeImage> decode_jpeg(ByteView bytes, const DecodeOptions& options);
ImageResult<NativeImage> decode_gif(ByteView bytes, const DecodeOptions& options);
ImageResult<NativeImage> decode_bmp(ByteView bytes, const DecodeOptions& options);
ImageResult<NativeImage> decode_webp(ByteView bytes, const DecodeOptions& options);
ImageResult<NativeImage> decode_tiff(ByteView bytes, const DecodeOptions& options);
ImageResult<NativeImage> decode_tga(ByteView bytes, const DecodeOptions& options);
ImageResult<NativeImage> decode_ico(ByteView bytes, const DecodeOptions& options);
ImageResult<NativeImage> decode_hdr(ByteView bytes, const DecodeOptions& options);
ImageResult<NativeImage> decode_exr(ByteView bytes, const DecodeOptions& options);
ImageResult<NativeImage> decode_dds(ByteView bytes, const DecodeOptions& options);
ImageResult<NativeImage> decode_pnm(ByteView bytes, const DecodeOptions& options);
ImageResult<NativeImage> decode_qoi(ByteView bytes, const DecodeOptions& options);

// Copies the fourth byte of 32-bit BI_RGB pixels into alpha when any of them is non-zero.
bool restore_bmp_alpha(ByteView file, std::uint32_t width, std::uint32_t height, std::span<std::uint8_t> rgba);

// Exif orientation from a TIFF-structured Exif block (after "Exif\0\0"); 1 when absent.
std::uint8_t exif_orientation(ByteView tiff);
// Applies Exif orientation 2..8 to an RGBA image; 5..8 swap the sides.
ImageResult<void> apply_orientation(Bytes& rgba, std::uint32_t& width, std::uint32_t& height,
                                    std::uint8_t orientation);

// Returns the profile to keep with the pixels, converting them to sRGB when it is not kept.
std::optional<Bytes> apply_icc_profile(std::span<std::uint8_t> rgba, std::optional<Bytes> icc, bool keep_icc);

// CMYK rows to sRGB through the file's own CMYK profile (print files are made for one).
class CmykToSrgb {
 public:
  // None unless `icc` is a CMYK profile lcms2 can use. `inverted`: 0 means full ink (Adobe JPEG);
  // `sixteen`: samples of 16 bits in the machine's order, else 8.
  static std::unique_ptr<CmykToSrgb> open(ByteView icc, bool inverted, bool sixteen = false);
  ~CmykToSrgb();
  CmykToSrgb(const CmykToSrgb&) = delete;
  CmykToSrgb& operator=(const CmykToSrgb&) = delete;
  // `n` pixels of 4 samples each into opaque RGBA.
  void convert(const std::uint8_t* cmyk, std::uint8_t* rgba, std::size_t n) const;

 private:
  CmykToSrgb() = default;
  void* context_ = nullptr;
  void* transform_ = nullptr;
};

// The system decoder: the caller's prior error stands whenever it cannot read the input.
ImageResult<DecodedImage> decode_with_wic(ByteView bytes, std::uint8_t kind, const DecodeOptions& options,
                                          ImageError prior);
ImageResult<DecodedImage> retry_with_wic(ImageResult<DecodedImage> result, ByteView bytes, std::uint8_t kind,
                                         const DecodeOptions& options);

// Io with the system's text.
ImageError io_error_to_image_error(const std::error_code& ec);

// Resolution metadata readers.
std::optional<double> read_rational(ByteView tiff, bool big_endian, std::uint64_t offset);
std::optional<Dpi> read_tiff_resolution(ByteView tiff);
std::optional<ByteView> find_psd_resource(ByteView psd, std::uint16_t id);
std::optional<Dpi> read_resolution(std::uint8_t kind, ByteView bytes);

// Byte readers that never read past the view; out-of-range reads give nullopt.
std::optional<std::uint16_t> read_u16(ByteView b, std::uint64_t off, bool big_endian);
std::optional<std::uint32_t> read_u32(ByteView b, std::uint64_t off, bool big_endian);

}  // namespace tlib::image
