#pragma once

#include <filesystem>

#include "platform/result.hpp"

namespace platform {

// Creates `dir` 0700 when missing and accepts it only when it is a real directory (not a
// symlink) owned by this user; a folder we own whose mode lets others in is tightened to 0700.
Result<void> ensure_private_dir(const std::filesystem::path& dir);

// The per-user temporary root "${TMPDIR:-/tmp}/Quorvantix-<uid>": created 0700 when missing and
// accepted only when it is a real directory (not a symlink) owned by this user. A folder we own
// whose mode lets others in is tightened back to 0700.
Result<std::filesystem::path> user_temp_root();

// Creates a fresh private (0700) folder named by a new GUID inside user_temp_root().
Result<std::filesystem::path> make_private_temp_dir();

}  // namespace platform
