#include "face_files.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/fs_atomic.hpp"

namespace qx::faces {

namespace {

fs::path xdg_home(const char* variable, const char* fallback) {
  if (const char* v = std::getenv(variable); v && v[0] == '/') return v;
  const char* home = std::getenv("HOME");
  if (!home || home[0] != '/') throw std::runtime_error(std::string("no home folder for ") + variable);
  return fs::path(home) / fallback;
}

[[noreturn]] void fail(const fs::path& path, const std::string& what, int error) {
  throw std::runtime_error(what + " " + path.string() + ": " + std::strerror(error));
}

}  // namespace

fs::path data_home() { return xdg_home("XDG_DATA_HOME", ".local/share"); }
fs::path config_home() { return xdg_home("XDG_CONFIG_HOME", ".config"); }

std::vector<fs::path> config_dirs() {
  const char* v = std::getenv("XDG_CONFIG_DIRS");
  const std::string_view all = (v && *v) ? v : "/etc/xdg";
  std::vector<fs::path> dirs;
  std::size_t start = 0;
  while (start <= all.size()) {
    std::size_t end = all.find(':', start);
    if (end == std::string_view::npos) end = all.size();
    const std::string_view dir = all.substr(start, end - start);
    if (!dir.empty() && dir.front() == '/') dirs.emplace_back(std::string(dir));
    start = end + 1;
  }
  return dirs;
}

std::optional<std::string> read_if_present(const fs::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return std::nullopt;
    fail(path, "cannot read", errno);
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) fail(path, "cannot read", errno ? errno : EIO);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_if_changed(const fs::path& link_or_file, std::string_view content, mode_t mode) {
  // A file kept elsewhere and linked in (as dotfile managers do) is written where it lives.
  fs::path path = link_or_file;
  std::error_code not_there;
  if (fs::is_symlink(link_or_file, not_there)) {
    std::error_code link_error;
    path = fs::canonical(link_or_file, link_error);
    if (link_error) fail(link_or_file, "cannot follow", link_error.value());
  }
  struct stat st {};
  const bool exists = ::stat(path.c_str(), &st) == 0;
  if (exists && S_ISREG(st.st_mode) && (st.st_mode & 07777) == mode) {
    if (const auto old = read_if_present(path); old && *old == content) return;
  }
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  if (ec) fail(path.parent_path(), "cannot create", ec.value());
  if (auto written = platform::write_file_atomic(path, content); !written)
    fail(path, "cannot write", written.error().code.value());
  if (::chmod(path.c_str(), mode) != 0) fail(path, "cannot set the mode of", errno);
}

void remove_if_present(const fs::path& path) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) fail(path, "cannot remove", errno);
}

std::string desktop_exec_argument(std::string_view arg) {
  std::string out = "\"";
  for (const char c : arg) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
    if (c == '%') out += '%';
    out += c;
  }
  out += '"';
  return out;
}

std::string desktop_string_value(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      case ' ':
        out += i == 0 ? "\\s" : " ";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string shell_quote(std::string_view arg) {
  std::string out = "'";
  for (const char c : arg) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  out += '\'';
  return out;
}

std::vector<std::string> case_patterns(std::string_view extension) {
  // extension is ".xyz" in lower case; every letter may be either case.
  std::vector<std::string> patterns{"*"};
  for (const char c : extension) {
    std::vector<std::string> next;
    const bool letter = c >= 'a' && c <= 'z';
    for (const std::string& p : patterns) {
      next.push_back(p + c);
      if (letter) next.push_back(p + static_cast<char>(c - 'a' + 'A'));
    }
    patterns = std::move(next);
  }
  return patterns;
}

std::string item_text(const MenuLanguageRow& row, std::size_t index) {
  return format_menu_item(row.item_format, MENU_TARGETS.at(index).label);
}

std::vector<std::string> locale_keys(const MenuLanguageRow& row) {
  std::vector<std::string> keys;
  std::string_view rest = row.locale_keys;
  while (!rest.empty()) {
    const std::size_t semi = rest.find(';');
    keys.emplace_back(rest.substr(0, semi));
    if (semi == std::string_view::npos) break;
    rest = rest.substr(semi + 1);
  }
  return keys;
}

}  // namespace qx::faces
