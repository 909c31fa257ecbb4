// The RAW decoder, from its codec module.
#include "rare_codecs.hpp"

namespace tlib::image {

ImageResult<std::optional<SystemImage>> read_with_libraw(ByteView bytes, const DecodeOptions& options) {
  return call_rare_codec<&RareCodecTable::read_system>("raw", "RAW", bytes, options);
}

}  // namespace tlib::image
