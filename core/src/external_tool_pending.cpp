// Until the ImageMagick route lands these fail cleanly, so such inputs and targets just fail.
#include "external_tool.hpp"

namespace core {

std::optional<std::filesystem::path> magick_decode_png(const std::filesystem::path&, const std::filesystem::path&) {
  return std::nullopt;
}

bool convert_with_magick(const std::filesystem::path&, const std::filesystem::path&, std::string_view,
                         const ConvOptions&, std::int32_t, const std::filesystem::path&) {
  return false;
}

}  // namespace core
