// The RAW decoder, from its codec module.
#include "decode_jxl_j2k.hpp"
#include "decode_psd_svg.hpp"
#include "rare_codecs.hpp"

namespace tlib::image {

ImageResult<std::optional<SystemImage>> read_with_libraw(ByteView bytes, const DecodeOptions& options) {
  auto codec = rare_codec("raw", "RAW");
  if (!codec) return std::unexpected(std::move(codec.error()));
  return (*codec)->read_system(bytes, options);
}

}  // namespace tlib::image
