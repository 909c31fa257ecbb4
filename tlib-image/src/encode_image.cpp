// encode_image: buffer check, resolution and colour-profile rules, then the format's writer.
#include <cmath>

#include "writers.hpp"

namespace tlib::image {

namespace {

enum class ProfileUse { Embed, Convert };

ProfileUse profile_rule(EncodeTag tag, bool grey_profile) {
  switch (tag) {
    case EncodeTag::Jpeg:
    case EncodeTag::Png:
    case EncodeTag::Tiff:
      return ProfileUse::Embed;
    case EncodeTag::WebpLossy:
    case EncodeTag::WebpLossless:
      return grey_profile ? ProfileUse::Convert : ProfileUse::Embed;
    default:
      return ProfileUse::Convert;
  }
}

}  // namespace

ImageResult<Bytes> encode_image(const RgbaBuffer& buffer, EncodeFormat format, const EncodeOptions& options) {
  if (auto ok = check_buffer_len(buffer); !ok) return std::unexpected(ok.error());

  std::optional<Dpi> dpi = options.dpi;
  if (dpi && !(std::isfinite(dpi->x) && std::isfinite(dpi->y) && dpi->x > 0 && dpi->y > 0)) dpi.reset();

  std::optional<ByteView> icc = options.icc;
  if (icc && !icc_is_rgb_or_gray(*icc)) icc.reset();

  const EncodeTag tag = format.tag();
  if (icc && profile_rule(tag, icc_is_gray(*icc)) == ProfileUse::Convert) {
    RgbaBuffer converted;
    try {
      converted = buffer;
    } catch (const std::bad_alloc&) {
      return std::unexpected(ImageError::encoding("out of memory"));
    }
    convert_icc_to_srgb(converted.pixels, *icc);
    return encode_image(converted, format, EncodeOptions{dpi, std::nullopt});
  }

  switch (tag) {
    case EncodeTag::WebpLossy: return encode_webp(buffer, false, format.quality(), icc);
    case EncodeTag::WebpLossless: return encode_webp(buffer, true, format.quality(), icc);
    case EncodeTag::Jpeg: return encode_jpeg(buffer, format.quality(), icc, dpi);
    case EncodeTag::Png: return encode_png(buffer, icc, dpi);
    case EncodeTag::Bmp: return encode_bmp(buffer, dpi);
    case EncodeTag::Tiff: return encode_tiff(buffer, icc, dpi);
    case EncodeTag::Gif: return encode_gif_still(buffer);
    case EncodeTag::Ico: return encode_ico(buffer);
  }
  return std::unexpected(ImageError::encoding("output format " + std::to_string(format.value & 0xFF)));
}

}  // namespace tlib::image
