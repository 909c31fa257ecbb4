// The one error record of the platform layer: the system's error code and a message that names
// the file or object and the cause, ready to be shown.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace platform {

struct PlatformError {
  std::error_code code;
  std::string message;
};

template <class T>
using Result = std::expected<T, PlatformError>;

// "<path>: <what>: <strerror>" (the middle part left out when empty).
PlatformError error_at(const std::filesystem::path& path, std::error_code code, std::string_view what = {});
// The same from errno.
PlatformError errno_at(const std::filesystem::path& path, std::string_view what = {});

}  // namespace platform
