// Moving a file to the user's Trash (freedesktop Trash through GIO), never deleting it.
#pragma once

#include <filesystem>

namespace platform {

// True when the file went to a Trash folder and is gone from its place. Where no Trash can take
// it (a system-internal mount, no permission, the file is missing) it stays and the result is
// false: GIO's trash never falls back to deleting.
bool move_to_trash(const std::filesystem::path& path);

}  // namespace platform
