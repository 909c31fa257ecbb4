/*
 * Builds the list of inputs from the paths a user names, going down into folders and sniffing each
 * file's first bytes for a format. The list holds the entries in order and, beside them, a set of
 * their path texts that keeps a path from being listed twice. Adding and removing must keep the
 * two in step. Files that cannot be read, are empty or have no known format are left out without
 * an error.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "core/input_list.hpp"
#include "core/naming.hpp"
#include "platform/file_read.hpp"
#include "platform/utf8.hpp"
#include "utf8_text.hpp"

namespace core {

namespace fs = std::filesystem;

namespace {

// A named pipe, device or socket the user named is listed without a format, so that the run
// fails it with the reason instead of hanging on it or dropping it unseen.
bool is_special_file(const fs::path& path) {
  struct stat st {};
  // stat follows links, so a link to a pipe counts as a pipe. A path that cannot be examined is
  // not special.
  return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

}  // namespace

void add_input_file(InputList& list, const fs::path& path) {
  // The key is the path's text as given: "a.png" and "./a.png" count as two inputs.
  if (list.paths.contains(path.native())) return;
  auto file = platform::InputFile::open(path);
  if (!file) {
    if (is_special_file(path)) {
      list.paths.insert(path.native());
      // The empty format marks the entry as one that cannot be converted.
      list.entries.push_back({path, platform::utf8_lossy(path.filename().native()), std::string(), 0});
    }
    return;
  }
  const auto head = file->read_head(SNIFF_BYTES);
  if (!head || head->empty()) return;
  auto format = sniff_format(*head, upper_extension(path));
  if (!format) return;
  list.paths.insert(path.native());
  list.entries.push_back({path, platform::utf8_lossy(path.filename().native()), std::move(*format), 0});
}

// Links are skipped on request for the named path itself. Below a folder, recursion always asks
// for that.
void add_input_path(InputList& list, const fs::path& path, bool skip_links) {
  std::error_code ec;
  if (skip_links) {
    const auto st = fs::symlink_status(path, ec);
    if (!ec && st.type() == fs::file_type::symlink) return;
  }
  if (!fs::is_directory(path, ec)) {
    add_input_file(list, path);
    return;
  }
  fs::directory_iterator it(path, ec);
  if (ec) return;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    std::error_code st_ec;
    // The type of the entry itself, not of a link's target: a link to a folder is not a directory
    // here, so the walk does not follow it and cannot loop.
    const auto st = it->symlink_status(st_ec);
    if (st_ec) continue;
    if (st.type() == fs::file_type::directory)
      add_input_path(list, it->path(), true);
    else
      add_input_file(list, it->path());
  }
}

void remove_list_entries(InputList& list, std::span<const std::size_t> indices) {
  // Indices refer to the list before removal. As a set, repeated ones do no harm, and ones past
  // the end match nothing.
  const std::unordered_set<std::size_t> drop(indices.begin(), indices.end());
  std::vector<InputEntry> kept;
  kept.reserve(list.entries.size());
  for (std::size_t i = 0; i < list.entries.size(); ++i)
    if (!drop.contains(i)) kept.push_back(std::move(list.entries[i]));
  list.entries = std::move(kept);
  // Rebuilt from what is left, so that a removed file can be added again.
  list.paths.clear();
  for (const auto& e : list.entries) list.paths.insert(e.path.native());
}

}  // namespace core
