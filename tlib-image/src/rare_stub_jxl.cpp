// The JPEG XL decoder, from its codec module.
#include "decode_jxl_j2k.hpp"
#include "rare_codecs.hpp"

namespace tlib::image {

ImageResult<DecodedImage> decode_jxl(ByteView bytes, const DecodeOptions& options) {
  return call_rare_codec<&RareCodecTable::decode>("jxl", "JPEG XL", bytes, options);
}

}  // namespace tlib::image
