/*
 * Passes the path to the platform's trash and returns its answer.
 */
#include "core/recycle.hpp"

#include "platform/trash.hpp"

namespace core {

bool recycle_file(const std::filesystem::path& path) { return platform::move_to_trash(path); }

}  // namespace core
