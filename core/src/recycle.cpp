#include "core/recycle.hpp"

// The Trash code lives in qv_trash (it links GLib); its header is visible once qv_core links it.
#if __has_include("platform/trash.hpp")
#include "platform/trash.hpp"
#define QV_HAVE_TRASH 1
#endif

namespace core {

bool recycle_file(const std::filesystem::path& path) {
#ifdef QV_HAVE_TRASH
  return platform::move_to_trash(path);
#else
  // Without a Trash the source stays; the caller logs "recycle failed".
  (void)path;
  return false;
#endif
}

}  // namespace core
