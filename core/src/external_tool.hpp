// The ImageMagick route: decoding what the built-in decoders reject, and targets they cannot write.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "core/conv_options.hpp"

namespace core {

// Has ImageMagick write the source as "decoded.png" in the work folder; none when it cannot.
std::optional<std::filesystem::path> magick_decode_png(const std::filesystem::path& source,
                                                       const std::filesystem::path& work_dir);
// Converts through ImageMagick (and cjpeg for forced JPEG) into the work folder and commits.
bool convert_with_magick(const std::filesystem::path& output, const std::filesystem::path& source,
                         std::string_view source_format, const ConvOptions& options, std::int32_t percent,
                         const std::filesystem::path& work_dir);

}  // namespace core
