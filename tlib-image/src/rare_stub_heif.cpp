// The HEIF and AVIF reader, from its codec module.
#include "rare_codecs.hpp"

namespace tlib::image {

bool heif_can_read(ByteView bytes) {
  auto codec = rare_codec("heif", "HEIF");
  return codec && (*codec)->can_read(bytes);
}

ImageResult<std::optional<SystemImage>> read_with_libheif(ByteView bytes, const DecodeOptions& options) {
  return call_rare_codec<&RareCodecTable::read_system>("heif", "HEIF", bytes, options);
}

}  // namespace tlib::image
