/*
 * Checks a URL or folder before it is opened with the user's default handler. open_url and
 * open_folder apply their own tests and then meet in open_target, which picks the command for the
 * effective user and starts it. file_dialog_set_folder only points a Qt dialog at a folder and
 * starts nothing.
 */
#include "tlib/dialog/shell.hpp"

#include <unistd.h>

#include <QFileDialog>
#include <system_error>

#include "opener.hpp"
#include "platform/utf8.hpp"
#include "tlib/http.hpp"
#include "tlib/text.hpp"

namespace tlib::dialog {

namespace {

bool open_target(std::string_view target) {
  const auto command = detail::opener_command(target, geteuid());
  if (!command) {
    detail::log_refusal(target, "running as root with no invoking user (SUDO_UID, PKEXEC_UID) to open it as");
    return false;
  }
  return detail::start_detached(*command);
}

}  // namespace

bool open_url(std::string_view url) {
  const std::string_view target = trim_white_space(url);
  // Empty or blank input is refused without a log line.
  if (target.empty()) return false;
  // Links come from servers: an opener given "file:", another scheme or an option would do
  // something else than show a web page.
  if (!http::is_absolute_web_url(target) || target.front() == '-') {
    detail::log_refusal(url, "only absolute http and https URLs with a host are opened");
    return false;
  }
  return open_target(target);
}

bool open_folder(const std::filesystem::path& folder) {
  std::error_code ec;
  // With the error code overload, a path that cannot be examined counts as no folder instead of
  // throwing.
  if (!folder.is_absolute() || !std::filesystem::is_directory(folder, ec)) {
    detail::log_refusal(folder.native(), "not an existing folder given by absolute path");
    return false;
  }
  return open_target(folder.native());
}

std::expected<void, tlib::KindError> file_dialog_set_folder(QFileDialog& dialog, const std::filesystem::path& folder) {
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec))
    return std::unexpected(tlib::kind_error_new("folder", "폴더가 없습니다: " + platform::utf8_lossy(folder.native())));
  dialog.setDirectory(QFile::decodeName(QByteArray(folder.c_str())));
  return {};
}

}  // namespace tlib::dialog
