// Every decoder entry: the first byte picks the kind (or detection), the rest is the file. SVG
// is left out: librsvg aborts on some drawings, which is why the program renders it in a child.
#include <cstddef>
#include <cstdint>

#include "tlib_image/frames.hpp"
#include "tlib_image/image.hpp"

using namespace tlib::image;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t pick = data[0] % 25;
  const ByteView file(data + 1, size - 1);
  DecodeOptions options;
  // Small limits keep each run quick; the size checks are what matters here.
  options.max_pixels = 1 << 22;
  options.max_side = 4096;
  options.format_hint = pick >= 23 ? 0xFF : pick;
  if (options.format_hint == static_cast<std::uint8_t>(ImageKind::Svg) || detect_format(file) == ImageKind::Svg)
    return 0;
  (void)decode_file_bytes(file, options);
  if (pick == 24) {
    for (const auto kind : {ImageKind::Png, ImageKind::Gif, ImageKind::WebP}) {
      auto frames = open_animation(kind, file);
      for (int i = 0; frames && i < 8; ++i) {
        auto item = frames->next();
        if (!item || !*item) break;
      }
      (void)decoder_icc_profile(kind, file);
    }
  }
  return 0;
}
