// TGA through stb_image (true-colour, grey and colour-mapped, raw and run-length).
#include "decode_internal.hpp"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_TGA
#define STBI_NO_STDIO
// stb_image itself refuses to load a side above 16777216, independently of the caller's limits.
#define STBI_MAX_DIMENSIONS (1 << 24)
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb/stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace tlib::image {

// Decodes in two passes over the same bytes: the first reads only size and channel count, so the
// limits and the allocation cap can turn a file away before the second pass decodes pixels. The
// decoded buffer belongs to stb_image, so it is copied into the image and released, also when the
// copy runs out of memory.
ImageResult<NativeImage> decode_tga(ByteView bytes, const DecodeOptions& options) {
  // stb_image takes the length as an int, so this must come before the cast.
  if (bytes.size() > 0x7FFFFFFF) return std::unexpected(ImageError::decoding("TGA: file too large"));
  const int len = static_cast<int>(bytes.size());
  int w = 0, h = 0, comp = 0;
  if (!stbi_info_from_memory(bytes.data(), len, &w, &h, &comp)) {
    return std::unexpected(ImageError::decoding("TGA: not a TGA file"));
  }
  if (auto ok = check_limits(std::uint64_t(w), std::uint64_t(h), options); !ok) return std::unexpected(ok.error());
  if (std::uint64_t(w) * std::uint64_t(h) * 4 > DECODER_ALLOC_LIMIT) {
    return std::unexpected(alloc_limit_error(w, h));
  }
  int dw = 0, dh = 0, dc = 0;
  // The 4 forces RGBA output, which the copy below relies on.
  stbi_uc* px = stbi_load_from_memory(bytes.data(), len, &dw, &dh, &dc, 4);
  if (!px) {
    const char* why = stbi_failure_reason();
    return std::unexpected(ImageError::decoding(std::string("TGA: ") + (why ? why : "invalid data")));
  }
  NativeImage img;
  img.width = static_cast<std::uint32_t>(dw);
  img.height = static_cast<std::uint32_t>(dh);
  // Indexed directly by channel count, with slot 0 as filler: a comp of 3 gives RGB24.
  static constexpr const char* LAYOUTS[] = {"?", "Gray8", "GrayA16", "RGB24", "RGBA32"};
  img.pixel_format = comp >= 1 && comp <= 4 ? LAYOUTS[comp] : "?";
  try {
    img.rgba.assign(px, px + std::uint64_t(dw) * std::uint64_t(dh) * 4);
  } catch (const std::bad_alloc&) {
    stbi_image_free(px);
    return std::unexpected(ImageError::decoding("out of memory"));
  }
  stbi_image_free(px);
  return img;
}

}  // namespace tlib::image
