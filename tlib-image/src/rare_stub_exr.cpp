// The OpenEXR decoder, from its codec module.
#include "decode_jxl_j2k.hpp"
#include "decode_psd_svg.hpp"
#include "rare_codecs.hpp"

namespace tlib::image {

ImageResult<NativeImage> decode_exr(ByteView bytes, const DecodeOptions& options) {
  auto codec = rare_codec("exr", "OpenEXR");
  if (!codec) return std::unexpected(std::move(codec.error()));
  return (*codec)->decode_native(bytes, options);
}

}  // namespace tlib::image
