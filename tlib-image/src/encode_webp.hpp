// WebP pieces shared with the animated output: profile embedding and encoder error texts.
#pragma once

#include <cstdint>

#include "tlib_image/image.hpp"

struct WebPAnimEncoder;

namespace tlib::image {

inline constexpr std::uint32_t WEBP_MAX_SIDE = 16383;

// Adds an ICCP chunk (and, when the stream has none, a VP8X header flagging it) to a complete WebP
// stream of the given canvas; alpha says whether the VP8X header it writes flags alpha.
Bytes embed_webp_icc(Bytes webp, ByteView icc, std::uint32_t width, std::uint32_t height, bool alpha);

// Encoding("WebPAnimEncoder: " + the encoder's own error text, made valid UTF-8).
ImageError webp_error(WebPAnimEncoder* encoder);

}  // namespace tlib::image
