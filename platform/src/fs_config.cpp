/*
 * Works out where the settings file lives: one beside the executable wins if it exists, otherwise
 * the path is under the user's configuration folder, whether or not a file is there yet.
 */
#include "platform/fs_config.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/fs_exe.hpp"

namespace platform {

namespace fs = std::filesystem;

std::optional<fs::path> config_home() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // A relative value is skipped, as it would depend on the working directory.
  if (xdg && xdg[0] == '/') return fs::path(xdg);
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return fs::path(home) / ".config";
  // Without a usable HOME the user database is asked for the effective user's folder.
  if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/')
    return fs::path(pw->pw_dir) / ".config";
  return std::nullopt;
}

std::optional<fs::path> settings_file_path() {
  if (auto exe = executable_dir()) {
    const fs::path beside = *exe / SETTINGS_FILE_NAME;
    std::error_code ec;
    if (fs::exists(beside, ec)) return beside;
  }
  if (auto home = config_home()) return *home / "Quorvantix" / SETTINGS_FILE_NAME;
  return std::nullopt;
}

}  // namespace platform
