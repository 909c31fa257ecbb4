// encode_image: buffer check, resolution and colour-profile rules, then the format's writer.
#include <cmath>

#include "writers.hpp"

namespace tlib::image {

namespace {

// Turns an RGBA buffer into a finished image file of the requested format. The public entry points
// all end in encode_checked, which drops unusable resolution and profile options, converts the
// pixels to sRGB where the format is not given the profile, and then dispatches on the tag. The
// JPEG and PNG writers push bytes into the sink as they go; the other formats return one complete
// byte vector, which is written to the sink in a single call.
enum class ProfileUse { Embed, Convert };

// WebP keeps an RGB profile but has grey ones converted; BMP, GIF and ICO fall to the default, so
// their pixels are converted for any profile.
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

// Reports exhausted memory as false because the JPEG and PNG writers call this from inside library
// callbacks, where an exception would unwind through C frames.
bool BytesSink::write(ByteView piece) {
  try {
    bytes.insert(bytes.end(), piece.begin(), piece.end());
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

ImageResult<Bytes> encode_image(const RgbaBuffer& buffer, EncodeFormat format, const EncodeOptions& options) {
  BytesSink sink;
  if (auto done = encode_image_to(buffer, format, options, sink); !done) return std::unexpected(done.error());
  // The explicit move is needed: a member of a local is not moved implicitly on return, so the
  // whole file would be copied.
  return std::move(sink.bytes);
}

namespace {

// `spendable` is the buffer itself when the writer may consume it, else null.
ImageResult<void> encode_checked(const RgbaBuffer& buffer, RgbaBuffer* spendable, EncodeFormat format,
                                 const EncodeOptions& options, ByteSink& sink) {
  if (auto ok = check_buffer_len(buffer); !ok) return std::unexpected(ok.error());

  std::optional<Dpi> dpi = options.dpi;
  // One bad axis drops both, so a writer sees either two positive finite values or none.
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
    // The second pass carries no profile, so it cannot reach this branch again. The converted copy
    // is local, so it is offered as spendable even when the caller's buffer was const.
    return encode_checked(converted, &converted, format, EncodeOptions{dpi, std::nullopt}, sink);
  }

  // The two writers whose output can be as large as the image stream it; the rest hand it over.
  ImageResult<Bytes> whole = std::unexpected(ImageError::encoding("output format " + std::to_string(format.value & 0xFF)));
  switch (tag) {
    case EncodeTag::Jpeg: return encode_jpeg(buffer, format.quality(), icc, dpi, sink);
    case EncodeTag::Png: return encode_png(buffer, icc, dpi, sink);
    case EncodeTag::WebpLossy:
      // Only lossy WebP makes use of a spendable buffer; `buffer` may be the same object, so it
      // must not be read after this call.
      whole = spendable ? encode_webp_consuming(std::move(*spendable), format.quality(), icc)
                        : encode_webp(buffer, false, format.quality(), icc);
      break;
    case EncodeTag::WebpLossless: whole = encode_webp(buffer, true, format.quality(), icc); break;
    case EncodeTag::Bmp: whole = encode_bmp(buffer, dpi); break;
    case EncodeTag::Tiff: whole = encode_tiff(buffer, icc, dpi); break;
    case EncodeTag::Gif: whole = encode_gif_still(buffer); break;
    case EncodeTag::Ico: whole = encode_ico(buffer); break;
  }
  if (!whole) return std::unexpected(whole.error());
  if (!sink.write(*whole)) return std::unexpected(ImageError::encoding(sink.failure()));
  return {};
}

}  // namespace

ImageResult<void> encode_image_to(const RgbaBuffer& buffer, EncodeFormat format, const EncodeOptions& options,
                                  ByteSink& sink) {
  return encode_checked(buffer, nullptr, format, options, sink);
}

// Inside the function the named rvalue is an lvalue, so the reference and the pointer both refer
// to the caller's object.
ImageResult<void> encode_image_to(RgbaBuffer&& buffer, EncodeFormat format, const EncodeOptions& options,
                                  ByteSink& sink) {
  return encode_checked(buffer, &buffer, format, options, sink);
}

}  // namespace tlib::image
