// Opening URLs and folders with the user's default handler: xdg-open, started from an argument
// vector. Callable from any thread; nothing waits for the opener.
#pragma once

#include <expected>
#include <filesystem>
#include <string_view>

#include "tlib/kind_error.hpp"

class QFileDialog;

namespace tlib::dialog {

// Opens an absolute http or https URL with a host and no control characters (white space at
// both ends ignored). Anything else, a server's "file:" or "javascript:" link among them, is
// refused with a line on standard error. Run as root, the opener runs as the invoking user
// (SUDO_UID, else PKEXEC_UID) or nothing is opened: a browser never runs as root. True when
// the opener was started; callers may ignore it.
bool open_url(std::string_view url);

// Opens an existing folder, given by absolute path, in the file manager; as root the same rule
// as open_url.
bool open_folder(const std::filesystem::path& folder);

// Points a file dialog at a folder. Kind "folder" when it is not an existing folder.
std::expected<void, tlib::KindError> file_dialog_set_folder(QFileDialog& dialog, const std::filesystem::path& folder);

}  // namespace tlib::dialog
