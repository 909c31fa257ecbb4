// Loading the settings file, reading keys with defaults and writing changes back.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <expected>
#include <limits>
#include <system_error>

#include "core/log.hpp"
#include "core/settings.hpp"
#include "platform/fs_atomic.hpp"
#include "platform/fs_config.hpp"
#include "platform/utf8.hpp"
#include "settings_hooks.hpp"
#include "utf8_text.hpp"

namespace core {

namespace fs = std::filesystem;

namespace {

// A function-local static is built on first use, so setting a hook does not depend on the order in
// which globals in other files start up. It is returned by reference, which lets set_before_rename
// assign to the same object that set_setting passes to the writer; until then it is an empty
// function.
std::function<void()>& before_rename_hook() {
  static std::function<void()> hook;
  return hook;
}

// The whole file, or the errno that stopped the reading.
std::expected<std::string, int> read_whole_file(const fs::path& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(errno);
  std::string text;
  char buf[8192];
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      // errno is kept before close, which may overwrite it with its own result.
      const int err = errno;
      close(fd);
      return std::unexpected(err);
    }
    if (n == 0) break;
    text.append(buf, static_cast<std::size_t>(n));
  }
  close(fd);
  return text;
}

}  // namespace

void settings_hooks::set_before_rename(std::function<void()> hook) { before_rename_hook() = std::move(hook); }

std::optional<fs::path> settings_file_path() { return platform::settings_file_path(); }

Settings load_settings() { return load_settings_from(settings_file_path()); }

// Failure reaches the caller only as empty entries, so the getters then give their fallbacks.
// write_blocked marks a file that exists but could not be used, and set_setting checks it before
// replacing anything.
Settings load_settings_from(std::optional<fs::path> path) {
  Settings s;
  s.path = std::move(path);
  if (!s.path) return s;
  auto text = read_whole_file(*s.path);
  if (!text) {
    // A missing file is the normal first start; anything else must not be overwritten later.
    if (text.error() != ENOENT) {
      s.write_blocked = true;
      log_line("cannot read the settings file " + s.path->string() + ": " + std::strerror(text.error()) +
               "; changes will not be saved");
    }
    return s;
  }
  if (!platform::is_valid_utf8(*text)) {
    s.write_blocked = true;
    log_line("the settings file " + s.path->string() + " is not UTF-8; changes will not be saved");
    return s;
  }
  s.entries = parse_settings_text(*text);
  return s;
}

// Returns a pointer into the vector, so it must not be held across a set_setting that may append
// an entry and move the storage.
const SettingValue* find_setting(const std::vector<SettingEntry>& entries, std::string_view key) {
  for (const auto& e : entries)
    if (e.key == key) return &e.value;
  return nullptr;
}

std::string setting_str(const Settings& settings, std::string_view key, std::string_view fallback) {
  const SettingValue* v = find_setting(settings.entries, key);
  if (v)
    if (const auto* s = std::get_if<std::string>(v)) return *s;
  return std::string(fallback);
}

// A stored integer outside the 32-bit range counts as absent: 3000000000 gives the fallback and is
// never narrowed.
std::int32_t setting_int(const Settings& settings, std::string_view key, std::int32_t fallback) {
  const SettingValue* v = find_setting(settings.entries, key);
  if (v)
    if (const auto* n = std::get_if<std::int64_t>(v))
      if (*n >= std::numeric_limits<std::int32_t>::min() && *n <= std::numeric_limits<std::int32_t>::max())
        return static_cast<std::int32_t>(*n);
  return fallback;
}

// Memory is updated before the checks on writing, so the new value holds for this run even when
// the save is skipped or fails. An existing key keeps its place in the file.
void set_setting(Settings& settings, std::string key, SettingValue value) {
  bool found = false;
  for (auto& e : settings.entries) {
    if (e.key == key) {
      e.value = std::move(value);
      found = true;
      break;
    }
  }
  if (!found) settings.entries.push_back({std::move(key), std::move(value)});
  if (!settings.path) return;
  if (settings.write_blocked) {
    log_line("not writing " + settings.path->string() + ": it could not be read when loaded");
    return;
  }
  std::error_code ec;
  fs::path target = *settings.path;
  // A settings file kept as a link (dotfile managers) is rewritten where it really lives; the
  // rename would otherwise put a plain file in place of the link.
  if (fs::is_symlink(target, ec))
    if (fs::path real = fs::canonical(target, ec); !ec) target = std::move(real);
  // The error code is not examined here: if the folder could not be made, the write below fails
  // and logs it.
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  if (auto written = platform::write_file_atomic(target, settings_text(settings.entries), before_rename_hook()); !written)
    log_line("cannot write the settings file: " + written.error().message);
}

}  // namespace core
