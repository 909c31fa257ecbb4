/*
 * Inspects and converts buffers of 4-byte RGBA pixels and recognises the colour space of ICC
 * profiles. The results of all_grey and all_opaque can guide the two flags of pack_pixels, which
 * drops channels without checking that they are redundant. flatten_alpha_on_white works in place
 * and leaves every pixel opaque, so dropping alpha afterwards loses nothing. The functions share
 * no state.
 */
#include <algorithm>
#include <string>

#include "decode_psd_svg.hpp"
#include "writers.hpp"

namespace tlib::image {

ImageResult<void> check_buffer_len(const RgbaBuffer& buffer) {
  const std::uint64_t expected = std::uint64_t{buffer.width} * buffer.height * 4;
  if (buffer.width == 0 || buffer.height == 0 || buffer.pixels.size() != expected) {
    return std::unexpected(ImageError::encoding(
        "픽셀 수 " + std::to_string(buffer.pixels.size()) + " ≠ " + std::to_string(buffer.width) + "x" +
        std::to_string(buffer.height) + "x4"));
  }
  return {};
}

// Ignores alpha and any incomplete last pixel; an empty view counts as grey.
bool all_grey(ByteView rgba) {
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
    if (rgba[i] != rgba[i + 1] || rgba[i] != rgba[i + 2]) return false;
  }
  return true;
}

bool all_opaque(ByteView rgba) {
  for (std::size_t i = 3; i < rgba.size(); i += 4) {
    if (rgba[i] != 255) return false;
  }
  return true;
}

// Compares bytes 16 to 19 of the header, the data colour space. Tags are four characters, so the
// space in "RGB " counts.
static bool icc_class_is(ByteView icc, const char (&tag)[5]) {
  return icc.size() >= 20 && icc[16] == std::uint8_t(tag[0]) && icc[17] == std::uint8_t(tag[1]) &&
         icc[18] == std::uint8_t(tag[2]) && icc[19] == std::uint8_t(tag[3]);
}

bool icc_is_rgb(ByteView icc) { return icc_class_is(icc, "RGB "); }
bool icc_is_gray(ByteView icc) { return icc_class_is(icc, "GRAY"); }
bool icc_is_rgb_or_gray(ByteView icc) { return icc_is_rgb(icc) || icc_is_gray(icc); }

// Grey output takes the red byte alone, so it is exact only when the three colours match.
PackedPixels pack_pixels(ByteView rgba, bool grey, bool alpha) {
  const std::size_t n = rgba.size() / 4;
  PackedPixels out;
  if (grey && alpha) {
    out.layout = PixelLayout::GreyAlpha;
    out.bytes.resize(n * 2);
    for (std::size_t i = 0; i < n; ++i) {
      out.bytes[2 * i] = rgba[4 * i];
      out.bytes[2 * i + 1] = rgba[4 * i + 3];
    }
  } else if (grey) {
    out.layout = PixelLayout::Grey;
    out.bytes.resize(n);
    for (std::size_t i = 0; i < n; ++i) out.bytes[i] = rgba[4 * i];
  } else if (alpha) {
    out.layout = PixelLayout::Rgba;
    out.bytes.assign(rgba.begin(), rgba.begin() + n * 4);
  } else {
    out.layout = PixelLayout::Rgb;
    out.bytes.resize(n * 3);
    for (std::size_t i = 0; i < n; ++i) {
      out.bytes[3 * i] = rgba[4 * i];
      out.bytes[3 * i + 1] = rgba[4 * i + 1];
      out.bytes[3 * i + 2] = rgba[4 * i + 2];
    }
  }
  return out;
}

// Rounds to nearest: c 64 with a 128 gives (16320 + 64) / 128 = 128. A c above a would pass 255
// and is clamped; a of 0 returns early, avoiding division by zero.
std::uint8_t unpremultiply(std::uint8_t c, std::uint8_t a) {
  if (a == 0 || a == 255) return c;
  return static_cast<std::uint8_t>(std::min<unsigned>(255, (unsigned(c) * 255 + a / 2) / a));
}

void flatten_alpha_on_white(std::span<std::uint8_t> rgba) {
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
    const unsigned a = rgba[i + 3];
    if (a == 255) continue;
    for (int c = 0; c < 3; ++c) {
      // Expects colours not premultiplied by alpha. Black at alpha 128 gives (255 * 127 + 0 + 127)
      // / 255 = 127, and alpha 0 gives white.
      rgba[i + c] = static_cast<std::uint8_t>((255u * (255u - a) + rgba[i + c] * a + 127u) / 255u);
    }
    rgba[i + 3] = 255;
  }
}

}  // namespace tlib::image
