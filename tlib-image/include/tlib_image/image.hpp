// Public interface of the image layer: kinds, decoding, colour, encoding.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class InputFile;
}

namespace tlib::image {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

enum class ImageKind : std::uint8_t {
  Jpeg = 0, Png = 1, Gif = 2, Bmp = 3, Tga = 4, WebP = 5, Tiff = 6, Svg = 7,
  Heic = 8, Avif = 9, Psd = 10, Ico = 11, Hdr = 12, OpenExr = 13, Dds = 14,
  Pnm = 15, Qoi = 16, JpegXl = 17, Jpeg2000 = 18, Pcx = 19, SunRaster = 20,
  Viff = 21, Raw = 22,
  Unknown = 0xFF,
};
// Kind value carried by an image of no recognised kind that the system decoder read.
inline constexpr std::uint8_t KIND_NONE = 23;

enum class SourceCompression : std::uint8_t { Lossless = 0, Lossy = 1, Unknown = 2 };

enum class SvgFit : std::uint32_t { Natural = 0, FitWidth = 1, FitHeight = 2, FitInside = 3 };

struct ImageError {
  enum class Tag : std::uint8_t { Io = 0, Unsupported = 1, Decoding = 2, Limits = 3, Encoding = 4 };
  Tag tag = Tag::Decoding;
  std::string message;          // empty for Limits
  std::uint32_t width = 0;      // Limits only
  std::uint32_t height = 0;     // Limits only

  static ImageError io(std::string m) { return {Tag::Io, std::move(m), 0, 0}; }
  static ImageError unsupported(std::string m) { return {Tag::Unsupported, std::move(m), 0, 0}; }
  static ImageError decoding(std::string m) { return {Tag::Decoding, std::move(m), 0, 0}; }
  static ImageError limits(std::uint32_t w, std::uint32_t h) { return {Tag::Limits, {}, w, h}; }
  static ImageError encoding(std::string m) { return {Tag::Encoding, std::move(m), 0, 0}; }
  // Human-readable form for logs and test messages.
  std::string to_string() const;
};

template <class T>
using ImageResult = std::expected<T, ImageError>;

struct Dpi {
  double x = 0;
  double y = 0;
};

struct DecodeOptions {
  std::uint64_t max_pixels = 0x10000000;
  std::uint32_t max_side = 0x8000;
  SvgFit svg_fit = SvgFit::Natural;
  std::uint32_t fit_size = 0;
  std::uint32_t fit_box_height = 0;
  bool keep_icc = false;
  std::uint8_t format_hint = 0xFF;  // an ImageKind 0..22, or 0xFF to detect
  // A caller that shrinks the image afterwards may let a decoder that can decode at a reduced
  // scale do so, as long as the width stays at least this and the height at least that
  // (0: no bound on that side; both 0: always full size). DecodedImage then says the full size.
  std::uint32_t reduce_min_width = 0;
  std::uint32_t reduce_min_height = 0;
};

struct DecodedImage {
  Bytes pixels;  // width * height * 4, RGBA, straight alpha, top-down
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::optional<Dpi> dpi;
  std::string pixel_format = "?";
  std::optional<Bytes> icc;
  bool animated = false;
  bool from_vector = false;
  SourceCompression compression = SourceCompression::Unknown;
  std::uint8_t kind = 0xFF;
  // The size at full scale when the decoder reduced it (DecodeOptions::reduce_min_*); 0 otherwise.
  std::uint32_t full_width = 0;
  std::uint32_t full_height = 0;
};

// Encoder input: 8-bit RGBA, straight alpha, rows top to bottom, exactly width*height*4 bytes.
struct RgbaBuffer {
  Bytes pixels;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

enum class EncodeTag : std::uint8_t {
  WebpLossy = 0, WebpLossless = 1, Jpeg = 2, Png = 3, Bmp = 4, Tiff = 5, Gif = 6, Ico = 8,
};

// Tag in bits 0-7, quality (1..100) in bits 8-15.
struct EncodeFormat {
  std::uint64_t value = 0;
  static constexpr EncodeFormat make(EncodeTag tag, std::uint8_t quality = 0) {
    return EncodeFormat{static_cast<std::uint64_t>(tag) | (static_cast<std::uint64_t>(quality) << 8)};
  }
  constexpr EncodeTag tag() const { return static_cast<EncodeTag>(value & 0xFF); }
  constexpr std::uint8_t quality() const { return static_cast<std::uint8_t>((value >> 8) & 0xFF); }
};

struct EncodeOptions {
  std::optional<Dpi> dpi;
  std::optional<ByteView> icc;  // borrowed for the duration of the call
};

// Formats of the general decoders; a kind maps to one of these or to none.
enum class GeneralFormat : std::uint8_t { Jpeg, Png, Gif, Bmp, Tga, WebP, Tiff, Ico, Hdr, OpenExr, Dds, Pnm, Qoi };

// Kinds and detection.
ImageKind detect_format(ByteView bytes);
std::optional<GeneralFormat> to_image_format(std::uint8_t kind);
bool is_svg(ByteView bytes);
std::string_view kind_display_name(ImageKind kind);
SourceCompression source_compression(std::uint8_t kind, ByteView bytes);

// Decoding.
ImageResult<DecodedImage> decode_bytes(ByteView bytes, const DecodeOptions& options);
// A source file read whole for decoding, opened once: regular files only, and none larger than
// an image of its kind within the options' pixel limit can be (the kind from the format hint or
// the leading bytes).
ImageResult<Bytes> read_image_file(const std::filesystem::path& path, const DecodeOptions& options);
std::uint64_t source_size_cap(ImageKind kind, const DecodeOptions& options);
// decode_bytes, with the resolution the file's metadata states.
ImageResult<DecodedImage> decode_file_bytes(ByteView bytes, const DecodeOptions& options);
// read_image_file, then decode_file_bytes.
ImageResult<DecodedImage> load_image(const std::filesystem::path& path, const DecodeOptions& options);

// Colour.
bool icc_is_rgb_or_gray(ByteView icc);
// Converts RGBA pixels in place from the profile to sRGB; leaves them unchanged when it cannot.
void convert_icc_to_srgb(std::span<std::uint8_t> rgba, ByteView icc);

// Encoding.
ImageResult<Bytes> encode_image(const RgbaBuffer& buffer, EncodeFormat format, const EncodeOptions& options);

// Where an encoder puts its output as it goes, so that a large result is never held whole (the
// JPEG and PNG writers hand over pieces; the others their whole result at the end).
class ByteSink {
 public:
  // False stops the encode, which then fails with failure() as its text.
  virtual bool write(ByteView bytes) = 0;
  // Drops everything written so far, for a caller that starts the output over.
  virtual bool restart() = 0;
  virtual std::string failure() const { return "the output could not be written"; }

 protected:
  ~ByteSink() = default;
};

// Output gathered in memory.
class BytesSink final : public ByteSink {
 public:
  bool write(ByteView bytes) override;
  bool restart() override {
    bytes.clear();
    return true;
  }
  Bytes bytes;
};

// encode_image into a sink. On failure the sink may hold part of the output.
ImageResult<void> encode_image_to(const RgbaBuffer& buffer, EncodeFormat format, const EncodeOptions& options,
                                  ByteSink& sink);
// The same with a buffer the writer may spend as it goes (lossy WebP gives the canvas's memory
// back band by band); its pixels are gone afterwards.
ImageResult<void> encode_image_to(RgbaBuffer&& buffer, EncodeFormat format, const EncodeOptions& options,
                                  ByteSink& sink);
// JPEG to JPEG at `quality` without a canvas: decoded rows go straight to the encoder, decoding on
// a second thread. Nullopt when the file needs the general path: not a JPEG, CMYK, turned by its
// Exif orientation, outside the limits, a profile it would convert with, a decode that fails, or colour rows
// that all turned out grey. The result is what decoding and encoding the canvas gives.
// When the result is nullopt the sink may hold part of an output, which the caller discards.
std::optional<ImageResult<void>> transcode_jpeg(ByteView bytes, std::uint8_t quality, const DecodeOptions& options,
                                                ByteSink& sink);
// The same read from the file a piece at a time, so the encoded bytes are never held whole; a file
// larger than source_size_cap allows, or one that cannot be read to its end, takes the general path.
std::optional<ImageResult<void>> transcode_jpeg(const platform::InputFile& file, std::uint8_t quality,
                                                const DecodeOptions& options, ByteSink& sink);
// Engine helper used before JPEG output and on PDF pages.
void flatten_alpha_on_white(std::span<std::uint8_t> rgba);

}  // namespace tlib::image
