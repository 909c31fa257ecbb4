#pragma once

#include <filesystem>

#include "platform/result.hpp"

namespace platform {

// Copies `from` into a new file `to` created with O_CREAT|O_EXCL (an existing entry, a symlink
// included, makes it fail) and flushes it to disk. A copy that fails half-way is removed.
Result<void> copy_file_exclusive(const std::filesystem::path& from, const std::filesystem::path& to);

// Renames without ever replacing `to`: renameat2(RENAME_NOREPLACE), or link+unlink on file
// systems that lack it. An existing `to` gives the code std::errc::file_exists.
Result<void> rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace platform
