/*
 * Turns image-layer and platform errors into ConvError failures with an English message, and
 * flattens text to a single line.
 */
#include "core/conv_error.hpp"

#include "platform/utf8.hpp"
#include "utf8_text.hpp"

namespace core {

using tlib::image::ImageError;

std::unexpected<ConvError> conv_failure(const ImageError& error) {
  switch (error.tag) {
    case ImageError::Tag::Io: return conv_failure("cannot read the file: " + error.message);
    case ImageError::Tag::Unsupported: return conv_failure("unsupported format: " + error.message);
    case ImageError::Tag::Decoding: return conv_failure("damaged image: " + error.message);
    case ImageError::Tag::Limits:
      return conv_failure("image too large: " + std::to_string(error.width) + "x" + std::to_string(error.height));
    case ImageError::Tag::Encoding: return conv_failure("cannot encode: " + error.message);
  }
  return conv_failure(error.message);
}

std::unexpected<ConvError> conv_failure(const platform::PlatformError& error) { return conv_failure(error.message); }

std::unexpected<ConvError> cancelled_failure() { return conv_failure("cancelled"); }

std::string one_line(std::string_view text) {
  std::string out = platform::utf8_lossy(text);
  // Control bytes become spaces one for one, so "a\r\nb" keeps its length with two spaces in the
  // middle. The unsigned cast matters: where char is signed, UTF-8 bytes from 0x80 up would be
  // negative and fall under 0x20.
  for (char& c : out) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = ' ';
  }
  return out;
}

}  // namespace core
