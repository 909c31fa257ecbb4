#include "platform/result.hpp"

#include <cerrno>

namespace platform {

PlatformError error_at(const std::filesystem::path& path, std::error_code code, std::string_view what) {
  std::string message = path.string();
  message += ": ";
  if (!what.empty()) {
    message += what;
    message += ": ";
  }
  message += code.message();
  return PlatformError{code, std::move(message)};
}

PlatformError errno_at(const std::filesystem::path& path, std::string_view what) {
  return error_at(path, std::error_code(errno, std::generic_category()), what);
}

}  // namespace platform
