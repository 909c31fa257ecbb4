#pragma once

#include <filesystem>
#include <optional>

namespace platform {

// Folder of the running executable (from /proc/self/exe); none when it cannot be read.
std::optional<std::filesystem::path> executable_dir();

}  // namespace platform
