// The JPEG XL decoder, from its codec module.
#include "decode_jxl_j2k.hpp"
#include "decode_psd_svg.hpp"
#include "rare_codecs.hpp"

namespace tlib::image {

ImageResult<DecodedImage> decode_jxl(ByteView bytes, const DecodeOptions& options) {
  auto codec = rare_codec("jxl", "JPEG XL");
  if (!codec) return std::unexpected(std::move(codec.error()));
  return (*codec)->decode(bytes, options);
}

}  // namespace tlib::image
