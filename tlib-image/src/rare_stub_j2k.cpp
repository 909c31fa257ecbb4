// The JPEG 2000 decoder, from its codec module.
#include "decode_jxl_j2k.hpp"
#include "rare_codecs.hpp"

namespace tlib::image {

ImageResult<DecodedImage> decode_j2k(ByteView bytes, const DecodeOptions& options) {
  return call_rare_codec<&RareCodecTable::decode>("j2k", "JPEG 2000", bytes, options);
}

}  // namespace tlib::image
