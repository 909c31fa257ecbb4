// The SVG decoder, from its codec module.
#include "decode_psd_svg.hpp"
#include "rare_codecs.hpp"

namespace tlib::image {

ImageResult<DecodedImage> decode_svg(ByteView bytes, const DecodeOptions& options) {
  return call_rare_codec<&RareCodecTable::decode>("svg", "SVG", bytes, options);
}

}  // namespace tlib::image
