// decode_bytes: picks the path by kind and finishes every general-path image the same way.
#include "decode_internal.hpp"
#include "decode_jxl_j2k.hpp"
#include "decode_pcx_sun_viff.hpp"
#include "decode_psd_svg.hpp"

namespace tlib::image {

namespace {

// Turns the bytes of one image into a DecodedImage. decode_bytes settles the kind from the
// caller's hint or by detection, then sends the bytes to a dedicated decoder or to decode_general.
// Most results pass through retry_with_wic together with the original bytes; SVG and PSD results
// are returned directly. decode_general looks up a reader by format, then turns, checks and
// colour-converts the pixels it gets back before filling in the result.
constexpr std::string_view UNKNOWN_FORMAT_TEXT = "알 수 없는 형식";

using FormatDecoder = ImageResult<NativeImage> (*)(ByteView, const DecodeOptions&);

// Formats of the general decoders that are wired in; the rest give the kind's Unsupported error.
FormatDecoder general_decoder(GeneralFormat f) {
  switch (f) {
    case GeneralFormat::Jpeg: return decode_jpeg;
    case GeneralFormat::Png: return decode_png;
    case GeneralFormat::Gif: return decode_gif;
    case GeneralFormat::Bmp: return decode_bmp;
    case GeneralFormat::WebP: return decode_webp;
    case GeneralFormat::Tiff: return decode_tiff;
    case GeneralFormat::Tga: return decode_tga;
    case GeneralFormat::Ico: return decode_ico;
    case GeneralFormat::Dds: return decode_dds;
    case GeneralFormat::Pnm: return decode_pnm;
    case GeneralFormat::Qoi: return decode_qoi;
    case GeneralFormat::Hdr: return decode_hdr;
    case GeneralFormat::OpenExr: return decode_exr;
    default: return nullptr;
  }
}

ImageError unsupported_kind(std::uint8_t kind) {
  return ImageError::unsupported(std::string(kind_display_name(kind)));
}

ImageResult<DecodedImage> decode_general(ByteView bytes, std::uint8_t kind, const DecodeOptions& options) {
  const auto format = to_image_format(kind);
  if (!format) return decode_with_wic(bytes, kind, options, unsupported_kind(kind));
  const FormatDecoder decoder = general_decoder(*format);
  if (!decoder) return std::unexpected(unsupported_kind(kind));

  auto native = decoder(bytes, options);
  if (!native) return std::unexpected(std::move(native.error()));
  NativeImage& img = *native;
  // Kept in a local because the BMP alpha step and the full-size swap below both still need it
  // after the pixels have been turned.
  const std::uint8_t orientation = img.orientation;
  if (auto ok = apply_orientation(img.rgba, img.width, img.height, orientation); !ok) {
    return std::unexpected(ok.error());
  }
  if (auto ok = check_limits(img.width, img.height, options); !ok) return std::unexpected(ok.error());
  // restore_bmp_alpha copies alpha row by row from the file's own layout, so it only matches
  // pixels that no orientation has moved. It has to run before the rows are handed to the colour
  // conversion and moved out.
  if (static_cast<ImageKind>(kind) == ImageKind::Bmp && orientation == 1 &&
      restore_bmp_alpha(bytes, img.width, img.height, img.rgba)) {
    img.pixel_format = "RGBA32";
  }

  DecodedImage out;
  out.icc = apply_icc_profile(img.rgba, std::move(img.icc), options.keep_icc);
  out.pixels = std::move(img.rgba);
  out.width = img.width;
  out.height = img.height;
  out.pixel_format = std::move(img.pixel_format);
  out.animated = img.animated;
  out.compression = source_compression(kind, bytes);
  out.kind = kind;
  if (img.full_width) {
    // Orientations 5 to 8 exchange the axes, so the full size must follow: 4000x3000 with
    // orientation 6 is reported as 3000x4000. A full width of zero leaves both output fields
    // untouched.
    const bool swapped = orientation >= 5 && orientation <= 8;
    out.full_width = swapped ? img.full_height : img.full_width;
    out.full_height = swapped ? img.full_width : img.full_height;
  }
  return out;
}

}  // namespace

ImageResult<DecodedImage> decode_bytes(ByteView bytes, const DecodeOptions& options) {
  std::uint8_t kind = options.format_hint;
  // 0xFF asks for detection; any other value above Raw is refused before it can be cast to a kind.
  if (kind == 0xFF) {
    kind = static_cast<std::uint8_t>(detect_format(bytes));
  } else if (kind > static_cast<std::uint8_t>(ImageKind::Raw)) {
    return std::unexpected(ImageError::unsupported("format hint " + std::to_string(kind)));
  }
  if (kind == static_cast<std::uint8_t>(ImageKind::Unknown)) {
    return decode_with_wic(bytes, KIND_NONE, options, ImageError::unsupported(std::string(UNKNOWN_FORMAT_TEXT)));
  }
  switch (static_cast<ImageKind>(kind)) {
    case ImageKind::Svg:
      return decode_svg(bytes, options);
    case ImageKind::Psd:
      // decode_psd has three outcomes: an error ends the call, a filled optional is the image, and
      // an empty one falls through to decode_general, as do inputs under 22 bytes.
      if (bytes.size() >= 22) {
        auto psd = decode_psd(bytes, options);
        if (!psd) return std::unexpected(std::move(psd.error()));
        if (*psd) return std::move(**psd);
      }
      return decode_general(bytes, kind, options);
    case ImageKind::JpegXl:
      return retry_with_wic(decode_jxl(bytes, options), bytes, kind, options);
    case ImageKind::Jpeg2000:
      return retry_with_wic(decode_j2k(bytes, options), bytes, kind, options);
    case ImageKind::Pcx:
      return retry_with_wic(decode_pcx(bytes, options), bytes, kind, options);
    case ImageKind::SunRaster:
      return retry_with_wic(decode_sun_raster(bytes, options), bytes, kind, options);
    case ImageKind::Viff:
      return retry_with_wic(decode_viff(bytes, options), bytes, kind, options);
    default:
      return retry_with_wic(decode_general(bytes, kind, options), bytes, kind, options);
  }
}

}  // namespace tlib::image
