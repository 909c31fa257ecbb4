// The built-in path: image layer decode, resize, image layer encode, all from one read of the
// source (JPEG to JPEG streams it instead); animated sources keep their frames on the
// animation-capable targets.
#include <algorithm>

#include "core/animated_output.hpp"
#include "core/convert.hpp"
#include "core/isolated_decode.hpp"
#include "core/naming.hpp"
#include "core/resize.hpp"
#include "platform/file_read.hpp"
#include "utf8_text.hpp"

namespace core {

namespace fs = std::filesystem;
using namespace tlib::image;

namespace {

constexpr std::uint64_t DECODE_MAX_PIXELS = 0x10000000;
constexpr std::uint32_t DECODE_MAX_SIDE = 0x8000;
constexpr std::uint8_t HINT_TGA = static_cast<std::uint8_t>(ImageKind::Tga);
constexpr std::uint8_t HINT_RAW = static_cast<std::uint8_t>(ImageKind::Raw);
constexpr std::uint8_t HINT_DETECT = 0xFF;

constexpr std::string_view RAW_EXTENSIONS[] = {"RAW", "NEF", "NRW", "CR2", "ARW", "SR2", "SRF",
                                               "DNG", "ORF", "RW2", "PEF", "SRW", "3FR", "ERF"};

std::uint8_t format_hint(const fs::path& source, std::string_view source_format) {
  const std::string name = utf8::ascii_upper(source_format);
  const std::string ext = upper_extension(source);
  if (name == "TIFF") {
    for (auto raw : RAW_EXTENSIONS)
      if (raw == ext) return HINT_RAW;
    return HINT_DETECT;
  }
  if (name == "TGA" || (name == "CUR" && ext == "TGA")) return HINT_TGA;
  if (name == "RAW") return HINT_RAW;
  return HINT_DETECT;
}

// The decoder's reduction aliases; the Lanczos pass after it hides that only while it still
// shrinks by 8/3 or more (a noisy photograph then stays within 0.5 dB of a full decode).
constexpr std::uint64_t REDUCE_MARGIN_NUM = 8, REDUCE_MARGIN_DEN = 3;

std::uint32_t reduce_bound(std::uint32_t target) {
  const std::uint64_t bound = (std::uint64_t{target} * REDUCE_MARGIN_NUM + REDUCE_MARGIN_DEN - 1) / REDUCE_MARGIN_DEN;
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(bound, 0xFFFFFFFFu));
}

// The JPEG decoder gives alpha 255 everywhere, so flattening would find nothing to do. Other
// kinds' pixel-form names do not promise that (a three-channel QOI may still carry alpha).
bool decoded_opaque(const DecodedImage& image) { return image.kind == static_cast<std::uint8_t>(ImageKind::Jpeg); }

bool resize_asked(const ConvOptions& options, std::int32_t percent) {
  const bool by_side = (options.resize_mode == RESIZE_TO_WIDTH || options.resize_mode == RESIZE_TO_HEIGHT) &&
                       options.resize_size > 0;
  return by_side || percent > 0;
}

// The kind the caller named, or the one the content shows.
ImageKind source_kind(const DecodeOptions& options, ByteView bytes) {
  return options.format_hint != HINT_DETECT ? static_cast<ImageKind>(options.format_hint) : detect_format(bytes);
}

ImageResult<DecodedImage> decode_source_bytes(const fs::path& source, ByteView bytes, const DecodeOptions& options) {
  if (decodes_in_child(source_kind(options, bytes))) return decode_in_child(source, options);
  return decode_file_bytes(bytes, options);
}

bool is_animation_target(EncodeTag tag) {
  return tag == EncodeTag::WebpLossy || tag == EncodeTag::WebpLossless || tag == EncodeTag::Gif;
}

}  // namespace

DecodeOptions decode_options_for(const fs::path& source, std::string_view source_format, std::uint32_t resize_mode,
                                 std::int32_t resize_size, bool keep_icc) {
  DecodeOptions o;
  o.max_pixels = DECODE_MAX_PIXELS;
  o.max_side = DECODE_MAX_SIDE;
  // The resize that follows shrinks from whatever size the decoder gives, so a JPEG may come at
  // half or quarter scale while the side the resize fixes stays well above its target.
  if (resize_mode == RESIZE_TO_WIDTH && resize_size > 0) {
    o.svg_fit = SvgFit::FitWidth;
    o.fit_size = static_cast<std::uint32_t>(resize_size);
    o.reduce_min_width = reduce_bound(o.fit_size);
  } else if (resize_mode == RESIZE_TO_HEIGHT && resize_size > 0) {
    o.svg_fit = SvgFit::FitHeight;
    o.fit_size = static_cast<std::uint32_t>(resize_size);
    o.reduce_min_height = reduce_bound(o.fit_size);
  } else {
    o.svg_fit = SvgFit::Natural;
  }
  o.keep_icc = keep_icc;
  o.format_hint = format_hint(source, source_format);
  return o;
}

ImageResult<DecodedImage> load_source_image(const fs::path& source, const DecodeOptions& options) {
  const auto bytes = read_image_file(source, options);
  if (!bytes) return std::unexpected(bytes.error());
  return decode_source_bytes(source, *bytes, options);
}

ImageResult<Bytes> convert_builtin(const fs::path& source, std::string_view source_format, EncodeFormat format,
                                   const ConvOptions& options, std::int32_t percent) {
  BytesSink sink;
  if (auto done = convert_builtin_to(source, source_format, format, options, percent, sink); !done)
    return std::unexpected(done.error());
  return std::move(sink.bytes);
}

ImageResult<void> convert_builtin_to(const fs::path& source, std::string_view source_format, EncodeFormat format,
                                     const ConvOptions& options, std::int32_t percent, ByteSink& sink) {
  const DecodeOptions decode = decode_options_for(source, source_format, options.resize_mode, options.resize_size, true);
  const EncodeTag tag = format.tag();
  // JPEG to JPEG as it stands streams from the file: neither the source nor a canvas is held.
  if (tag == EncodeTag::Jpeg && !resize_asked(options, percent) &&
      (decode.format_hint == HINT_DETECT || decode.format_hint == static_cast<std::uint8_t>(ImageKind::Jpeg))) {
    if (auto file = platform::InputFile::open(source)) {
      if (auto streamed = transcode_jpeg(*file, format.quality(), decode, sink)) return std::move(*streamed);
      if (!sink.restart()) return std::unexpected(ImageError::encoding(sink.failure()));
    }
  }
  auto bytes = read_image_file(source, decode);
  if (!bytes) return std::unexpected(bytes.error());

  if (is_animation_target(tag)) {
    // These targets look at the content first: an input of no known kind is refused here.
    const ImageKind kind = source_kind(decode, *bytes);
    if (kind == ImageKind::Unknown) return std::unexpected(ImageError::unsupported("알 수 없는 형식"));
    if (auto animated = convert_if_animated(*bytes, kind, format, decode.keep_icc, decode.max_pixels, decode.max_side,
                                            ResizeRequest{options.resize_mode, options.resize_size, percent})) {
      if (!*animated) return std::unexpected(animated->error());
      if (!sink.write(**animated)) return std::unexpected(ImageError::encoding(sink.failure()));
      return {};
    }
  }

  // A JPEG to be resized is decoded in bands straight into the resize, without a canvas.
  std::optional<ImageResult<DecodedImage>> banded;
  if (resize_asked(options, percent) && source_kind(decode, *bytes) == ImageKind::Jpeg)
    banded = resize_jpeg_in_bands(*bytes, decode, options.resize_mode, options.resize_size, percent);
  auto image = banded ? std::move(*banded) : decode_source_bytes(source, *bytes, decode);
  // The source is not needed past the decode; an encode of a large image needs the room.
  Bytes().swap(*bytes);
  if (!image) return std::unexpected(image.error());
  if (!banded) {
    if (auto r = resize_image(*image, options.resize_mode, options.resize_size, percent); !r)
      return std::unexpected(r.error());
  }
  if (tag == EncodeTag::Jpeg && !decoded_opaque(*image)) flatten_alpha_on_white(image->pixels);

  EncodeOptions enc;
  // A still frame for the animation-capable targets carries no resolution, only the profile.
  if (!is_animation_target(tag)) enc.dpi = image->dpi;
  if (image->icc) enc.icc = ByteView(*image->icc);
  RgbaBuffer buffer{std::move(image->pixels), image->width, image->height};
  return encode_image_to(std::move(buffer), format, enc, sink);
}

}  // namespace core
