// The HEIF and AVIF reader, from its codec module.
#include "rare_codecs.hpp"

namespace tlib::image {

bool heif_can_read(ByteView bytes) {
  auto codec = rare_codec("heif", "HEIF");
  return codec && (*codec)->can_read(bytes);
}

ImageResult<std::optional<SystemImage>> read_with_libheif(ByteView bytes, const DecodeOptions& options) {
  auto codec = rare_codec("heif", "HEIF");
  if (!codec) return std::unexpected(std::move(codec.error()));
  return (*codec)->read_system(bytes, options);
}

}  // namespace tlib::image
