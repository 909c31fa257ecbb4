// The table of one codec module; which one is chosen when the module is built.
#include "decode_jxl_j2k.hpp"
#include "decode_psd_svg.hpp"
#include "rare_codecs.hpp"

using namespace tlib::image;

extern "C" __attribute__((visibility("default"))) const RareCodecTable* qv_rare_codec_table() {
  static const RareCodecTable table = [] {
    RareCodecTable t;
#if defined(QV_CODEC_EXR)
    t.decode_native = decode_exr;
#elif defined(QV_CODEC_JXL)
    t.decode = decode_jxl;
#elif defined(QV_CODEC_J2K)
    t.decode = decode_j2k;
#elif defined(QV_CODEC_SVG)
    t.decode = decode_svg;
#elif defined(QV_CODEC_HEIF)
    t.can_read = heif_can_read;
    t.read_system = read_with_libheif;
#elif defined(QV_CODEC_RAW)
    t.read_system = read_with_libraw;
#endif
    return t;
  }();
  return &table;
}
