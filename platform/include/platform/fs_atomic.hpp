#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

#include "platform/result.hpp"

namespace platform {

// Replaces the file at `path` with `data` so that a crash or a full disk leaves either the old
// or the new content: a temporary file in the same folder, fsync, rename over, fsync of the
// folder. An existing file's permission bits are kept. `before_rename` runs after the data is
// on disk and before the rename (tests use it to stop the process at that point).
Result<void> write_file_atomic(const std::filesystem::path& path, std::string_view data,
                                  const std::function<void()>& before_rename = {});

}  // namespace platform
