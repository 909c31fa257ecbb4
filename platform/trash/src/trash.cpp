#include "platform/trash.hpp"

#include <gio/gio.h>
#include <sys/stat.h>

#include <cerrno>

namespace platform {

bool move_to_trash(const std::filesystem::path& path) {
  if (path.empty()) return false;
  // The path goes to GIO as the bytes it is; Linux names need not be UTF-8.
  GFile* file = g_file_new_for_path(path.c_str());
  GError* error = nullptr;
  const gboolean trashed = g_file_trash(file, nullptr, &error);
  if (error) g_error_free(error);
  g_object_unref(file);
  if (!trashed) return false;
  // Confirmed only when nothing is left at the old place.
  struct stat st {};
  return ::lstat(path.c_str(), &st) != 0;
}

}  // namespace platform
