// What the four file-manager faces share: where they live, how their files are written (only
// when the content changes, so a refresh touches nothing), and the quoting of each format.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../menu_tables.hpp"

namespace qx::faces {

namespace fs = std::filesystem;

// What a face needs to know to write itself.
struct FaceContext {
  std::string program;         // absolute path of the main program
  fs::path data_home;          // $XDG_DATA_HOME
  fs::path config_home;        // $XDG_CONFIG_HOME
  const MenuLanguageRow* row;  // the user's language (for faces that hold one language)
};

// $XDG_DATA_HOME / $XDG_CONFIG_HOME when absolute, else under $HOME; throws without a home.
fs::path data_home();
fs::path config_home();
// The folders of $XDG_CONFIG_DIRS (default /etc/xdg), absolute ones only.
std::vector<fs::path> config_dirs();

// Writes `content` with `mode` unless the file already holds exactly that; creates the folders.
// Throws std::runtime_error naming the file and the reason.
void write_if_changed(const fs::path& path, std::string_view content, mode_t mode);
// Removes a file when it is there; throws naming the file when it cannot.
void remove_if_present(const fs::path& path);
// The file's content, or none when it does not exist; throws on a read error.
std::optional<std::string> read_if_present(const fs::path& path);

// One argument of a desktop-entry Exec line (double quotes; `"`, '`', '$' and '\' escaped; '%'
// doubled), then the whole value escaped as a desktop-entry string.
std::string desktop_exec_argument(std::string_view arg);
std::string desktop_string_value(std::string_view text);
// One word for the POSIX shell: single quotes, a ' written as '\''.
std::string shell_quote(std::string_view arg);

// All spellings of "*.ext" in upper and lower case, for file managers that match names
// case-sensitively.
std::vector<std::string> case_patterns(std::string_view extension);

// The item text of target `index` in `row`.
std::string item_text(const MenuLanguageRow& row, std::size_t index);
// The locale keys of a row, split.
std::vector<std::string> locale_keys(const MenuLanguageRow& row);

}  // namespace qx::faces
