/*
 * Wraps the animation encoder's own error text in an encoding error, using empty text when there
 * is none.
 */
#include <webp/mux.h>

#include "encode_webp.hpp"
#include "platform/utf8.hpp"

namespace tlib::image {

ImageError webp_error(WebPAnimEncoder* encoder) {
  const char* text = encoder ? WebPAnimEncoderGetError(encoder) : nullptr;
  return ImageError::encoding("WebPAnimEncoder: " + platform::utf8_lossy(text ? text : ""));
}

}  // namespace tlib::image
