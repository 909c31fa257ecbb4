// The JPEG 2000 decoder, from its codec module.
#include "decode_jxl_j2k.hpp"
#include "decode_psd_svg.hpp"
#include "rare_codecs.hpp"

namespace tlib::image {

ImageResult<DecodedImage> decode_j2k(ByteView bytes, const DecodeOptions& options) {
  auto codec = rare_codec("j2k", "JPEG 2000");
  if (!codec) return std::unexpected(std::move(codec.error()));
  return (*codec)->decode(bytes, options);
}

}  // namespace tlib::image
