// Recycling a converted source: it goes to the user's Trash or stays where it is.
#pragma once

#include <filesystem>

namespace core {

// True when the file was moved to the Trash and is gone from its place; it is never deleted.
bool recycle_file(const std::filesystem::path& path);

}  // namespace core
