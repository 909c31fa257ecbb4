// HEIC and AVIF through libheif: the primary image, with libheif's own irot/imir transforms
// (so no orientation is applied again here) and the image's colour profile.
#include <libheif/heif.h>

#include <cstring>
#include <memory>

#include "system_decoder_kinds.hpp"

namespace tlib::image {

namespace {

// These four deleters let unique_ptr own libheif's C objects, so each early return in
// read_with_libheif frees what exists so far. Locals go in reverse order of declaration: the
// image, the options and the handle are released before the context they came from.
struct ContextDeleter {
  void operator()(heif_context* c) const { heif_context_free(c); }
};
struct HandleDeleter {
  void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct ImageDeleter {
  void operator()(heif_image* i) const { heif_image_release(i); }
};
struct OptionsDeleter {
  void operator()(heif_decoding_options* o) const { heif_decoding_options_free(o); }
};

}  // namespace

// Twelve bytes hold the start of an ISO file: box size, "ftyp" and the major brand, four bytes
// each. At most 64 bytes are passed on, and any verdict but a plain yes, such as "maybe", counts
// as no.
bool heif_can_read(ByteView bytes) {
  if (bytes.size() < 12) return false;
  const heif_filetype_result r = heif_check_filetype(bytes.data(), int(std::min<std::size_t>(bytes.size(), 64)));
  return r == heif_filetype_yes_supported;
}

ImageResult<std::optional<SystemImage>> read_with_libheif(ByteView bytes, const DecodeOptions& options) {
  const std::optional<SystemImage> failed;
  std::unique_ptr<heif_context, ContextDeleter> ctx(heif_context_alloc());
  if (!ctx) return failed;
  // libheif keeps pointing into the caller's bytes, so they must stay alive and unchanged until
  // ctx is gone, which is when this function returns.
  if (heif_context_read_from_memory_without_copy(ctx.get(), bytes.data(), bytes.size(), nullptr).code !=
      heif_error_Ok) {
    return failed;
  }
  heif_image_handle* raw_handle = nullptr;
  if (heif_context_get_primary_image_handle(ctx.get(), &raw_handle).code != heif_error_Ok) return failed;
  std::unique_ptr<heif_image_handle, HandleDeleter> handle(raw_handle);
  // The handle's size already has the transforms applied.
  const int w = heif_image_handle_get_width(handle.get()), h = heif_image_handle_get_height(handle.get());
  // Checked before decoding, so an oversized picture costs no pixel memory. The clamp matters
  // because a negative int cast to 64 bits would become a huge size: -1 would read as
  // 18446744073709551615.
  if (auto ok = check_limits(std::uint64_t(std::max(w, 0)), std::uint64_t(std::max(h, 0)), options); !ok) {
    return std::unexpected(ok.error());
  }
  std::optional<Bytes> icc;
  // The profile is optional: an empty one, one of 64 MiB or more, or one that fails to read leaves
  // icc unset, and the picture is still decoded.
  if (const std::size_t n = heif_image_handle_get_raw_color_profile_size(handle.get()); n > 0 && n < (64u << 20)) {
    Bytes profile(n);
    if (heif_image_handle_get_raw_color_profile(handle.get(), profile.data()).code == heif_error_Ok) {
      icc = std::move(profile);
    }
  }
  std::unique_ptr<heif_decoding_options, OptionsDeleter> decode_options(heif_decoding_options_alloc());
  if (!decode_options) return failed;
  decode_options->ignore_transformations = 0;
  heif_image* raw_image = nullptr;
  if (heif_decode_image(handle.get(), &raw_image, heif_colorspace_RGB, heif_chroma_interleaved_RGBA,
                        decode_options.get()).code != heif_error_Ok) {
    return failed;
  }
  std::unique_ptr<heif_image, ImageDeleter> image(raw_image);
  // The copy below depends on the decoded plane's own size, not on the handle's, so the size is
  // read again and put through the limits again.
  const int iw = heif_image_get_width(image.get(), heif_channel_interleaved);
  const int ih = heif_image_get_height(image.get(), heif_channel_interleaved);
  int stride = 0;
  const std::uint8_t* plane = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
  if (!plane || iw <= 0 || ih <= 0 || stride < iw * 4) return failed;
  if (auto ok = check_limits(std::uint64_t(iw), std::uint64_t(ih), options); !ok) return std::unexpected(ok.error());
  SystemImage out;
  out.width = std::uint32_t(iw);
  out.height = std::uint32_t(ih);
  if (!allocate_pixels(out.rgba, std::uint64_t(iw) * std::uint64_t(ih) * 4)) return failed;
  // Rows are copied one by one because the plane may pad them, while the output is packed. At
  // width 3 and stride 16, row 2 is read from byte 32 and written at byte 24.
  for (int y = 0; y < ih; ++y) {
    std::memcpy(out.rgba.data() + std::uint64_t(y) * std::uint64_t(iw) * 4, plane + std::int64_t(y) * stride,
                std::size_t(iw) * 4);
  }
  out.icc = std::move(icc);
  return std::optional<SystemImage>(std::move(out));
}

}  // namespace tlib::image
