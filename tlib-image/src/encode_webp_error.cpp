#include <webp/mux.h>

#include "encode_webp.hpp"

namespace tlib::image {

namespace {

constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";

bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Length of the valid sequence at s[i], or 0; bad_prefix gets how many bytes form the invalid part.
std::size_t valid_sequence(std::string_view s, std::size_t i, std::size_t& bad_prefix) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  bad_prefix = 1;
  if (b0 < 0x80) return 1;
  std::size_t len = 0;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) len = 2;
  else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;  // no surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  for (std::size_t k = 1; k < len; ++k) {
    if (i + k >= s.size()) return 0;
    const auto c = static_cast<unsigned char>(s[i + k]);
    const bool ok = k == 1 ? (c >= lo && c <= hi) : continuation(c);
    if (!ok) return 0;
    bad_prefix = k + 1;
  }
  return len;
}

}  // namespace

std::string utf8_lossy_text(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    std::size_t bad = 1;
    const std::size_t n = valid_sequence(bytes, i, bad);
    if (n) {
      out.append(bytes.substr(i, n));
      i += n;
    } else {
      out.append(REPLACEMENT);
      i += bad;
    }
  }
  return out;
}

ImageError webp_error(WebPAnimEncoder* encoder) {
  const char* text = encoder ? WebPAnimEncoderGetError(encoder) : nullptr;
  return ImageError::encoding("WebPAnimEncoder: " + utf8_lossy_text(text ? text : ""));
}

}  // namespace tlib::image
