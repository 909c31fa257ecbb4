// The OpenEXR decoder, from its codec module.
#include "rare_codecs.hpp"

namespace tlib::image {

ImageResult<NativeImage> decode_exr(ByteView bytes, const DecodeOptions& options) {
  return call_rare_codec<&RareCodecTable::decode_native>("exr", "OpenEXR", bytes, options);
}

}  // namespace tlib::image
