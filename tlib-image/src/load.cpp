// load_image: the whole file into memory, decoded, with the resolution its metadata states.
#include "decode_internal.hpp"
#include "platform/file_read.hpp"

namespace tlib::image {

ImageError io_error_to_image_error(const std::error_code& ec) { return ImageError::io(ec.message()); }

namespace {

// Leading bytes enough for every signature detect_format looks at.
constexpr std::size_t DETECT_BYTES = 4096;
// Headers, metadata, palettes and profiles beside the pixels.
constexpr std::uint64_t FILE_OVERHEAD = 64ull << 20;
// Text formats are bounded by their element limit, not by pixels.
constexpr std::uint64_t SVG_MAX_BYTES = 256ull << 20;

// The most bytes a pixel can take in a file of this kind, worst compression (or none) included.
std::uint64_t worst_bytes_per_pixel(ImageKind kind) {
  switch (kind) {
    case ImageKind::Bmp: case ImageKind::Tga: case ImageKind::Hdr: case ImageKind::Qoi:
    case ImageKind::Pcx: case ImageKind::SunRaster:
      return 5;  // 8-bit RGBA, or RLE that can grow a little
    case ImageKind::Jpeg: case ImageKind::Gif: case ImageKind::WebP: case ImageKind::Heic: case ImageKind::Avif:
    case ImageKind::Ico: case ImageKind::Pnm: case ImageKind::Raw:
      return 8;  // 16-bit RGBA, or lossy coding at its least effective
    case ImageKind::Png:
      return 9;  // 16-bit RGBA with a filter byte per row, stored deflate blocks
    default:
      return 20;  // 32-bit float RGBA (TIFF, EXR, DDS, PSD, JPEG XL, JPEG 2000, VIFF) and tiles
  }
}

std::uint64_t cap_for(ImageKind kind, const DecodeOptions& options) {
  if (kind == ImageKind::Svg) return SVG_MAX_BYTES;
  return options.max_pixels * worst_bytes_per_pixel(kind) + FILE_OVERHEAD;
}

ImageError read_error(const platform::PlatformError& e) {
  if (e.code == std::errc::file_too_large) return ImageError::io("file too large: " + e.message);
  return ImageError::io(e.message);
}

}  // namespace

std::uint64_t source_size_cap(ImageKind kind, const DecodeOptions& options) { return cap_for(kind, options); }

ImageResult<Bytes> read_image_file(const std::filesystem::path& path, const DecodeOptions& options) {
  auto file = platform::InputFile::open(path);
  if (!file) return std::unexpected(read_error(file.error()));
  ImageKind kind = static_cast<ImageKind>(options.format_hint);
  if (options.format_hint == 0xFF) {
    auto head = file->read_head(DETECT_BYTES);
    if (!head) return std::unexpected(read_error(head.error()));
    kind = detect_format(*head);
  }
  auto bytes = file->read_all(cap_for(kind, options));
  if (!bytes) return std::unexpected(read_error(bytes.error()));
  return std::move(*bytes);
}

ImageResult<DecodedImage> decode_file_bytes(ByteView bytes, const DecodeOptions& options) {
  auto image = decode_bytes(bytes, options);
  if (!image) return image;
  image->dpi = read_resolution(image->kind, bytes);
  return image;
}

ImageResult<DecodedImage> load_image(const std::filesystem::path& path, const DecodeOptions& options) {
  auto bytes = read_image_file(path, options);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  return decode_file_bytes(*bytes, options);
}

}  // namespace tlib::image
