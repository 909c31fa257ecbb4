// The engine's one error record: why a conversion failed, as one line the user can read.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "platform/result.hpp"
#include "tlib_image/image.hpp"

namespace core {

struct ConvError {
  std::string reason;
};

template <class T = void>
using ConvResult = std::expected<T, ConvError>;

inline std::unexpected<ConvError> conv_failure(std::string reason) { return std::unexpected(ConvError{std::move(reason)}); }
std::unexpected<ConvError> conv_failure(const tlib::image::ImageError& error);
std::unexpected<ConvError> conv_failure(const platform::PlatformError& error);
// The reason the run stops when cancelled.
std::unexpected<ConvError> cancelled_failure();

// `text` made one line of valid UTF-8: invalid bytes replaced, line breaks and other control
// characters turned into spaces.
std::string one_line(std::string_view text);

}  // namespace core
