// Private work folders and the commit that moves a finished file into place without replacing.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/conv_error.hpp"

namespace core {

inline constexpr std::string_view TEMP_COPY_PREFIX = "~Quorvantix-";
inline constexpr std::string_view TEMP_COPY_SUFFIX = ".tmp";

// A fresh 0700 folder named by a GUID under the per-user temporary root, marked with its owner
// (process id and start time); none on failure.
std::optional<std::filesystem::path> make_work_dir();
// The mark's file name inside a work folder.
inline constexpr std::string_view WORK_DIR_OWNER_FILE = "owner";
// Removes the work folders that a killed or crashed run left behind: those whose owner process
// is gone (or is another process by now), and unmarked ones older than a day.
void sweep_stale_work_dirs();
// "<pid> <start time>" of a live process; none when there is no such process.
std::optional<std::string> process_mark(long pid);
void remove_work_dir(const std::filesystem::path& dir);

// A work folder removed however the run that made it ends; false when none could be made.
class WorkDir {
 public:
  WorkDir() : path_(make_work_dir()) {}
  ~WorkDir() {
    if (path_) remove_work_dir(*path_);
  }
  WorkDir(const WorkDir&) = delete;
  WorkDir& operator=(const WorkDir&) = delete;
  explicit operator bool() const { return path_.has_value(); }
  const std::filesystem::path& path() const { return *path_; }

 private:
  std::optional<std::filesystem::path> path_;
};
std::optional<std::string> guid_string();

// Copies `finished` to "~Quorvantix-{GUID}.tmp" beside `final_path` (exclusive create, up to
// three GUIDs) and renames that to `final_path` without replacing anything. When another run
// took the name meanwhile, the next free " (n)" name is taken instead. The temporary copy is
// removed at once when the rename fails, so nothing is left in the user's folder.
ConvResult<> commit_output(const std::filesystem::path& finished, const std::filesystem::path& final_path);
// The name after `taken` in the " (n)" series: "a.png" -> "a (1).png", "a (1).png" -> "a (2).png".
std::filesystem::path next_numbered_name(const std::filesystem::path& taken);

// Deletes temporary copies (by their exact name form) older than one day left in `folder` by a crash.
void cleanup_stale_temp(const std::filesystem::path& folder);
bool is_temp_copy_name(std::string_view name);

}  // namespace core
