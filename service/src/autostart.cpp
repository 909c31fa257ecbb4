/*
 * Keeps the logon start in two separate places: an on/off number in the registry, and a desktop
 * entry in the autostart folder of the configuration directory. Neither half updates the other, so
 * a caller that changes one has to see to the other itself. The entry is built from the program
 * path, escaped for its Exec line; a path that cannot be escaped yields no entry.
 */
#include "service/autostart.hpp"

#include "platform/fs_atomic.hpp"
#include "platform/fs_config.hpp"
#include "platform/registry.hpp"
#include "platform/utf8.hpp"

namespace service {

namespace fs = std::filesystem;
namespace reg = platform::registry;

namespace {

// Characters that make an Exec argument need quotes.
constexpr std::string_view RESERVED = " \t\n\"'\\><~|&;$*?#()`";

}  // namespace

bool autostart_enabled() {
  auto value = reg::get_value(PROGRAM_KEY, AUTOSTART_VALUE);
  if (!value || !*value) return false;
  const auto dword = (*value)->as_dword();
  return dword && *dword != 0;
}

bool write_autostart(bool on) {
  return reg::set_value(PROGRAM_KEY, AUTOSTART_VALUE, reg::Value::dword(on ? 1 : 0)).has_value();
}

void remove_autostart_value() {
  (void)reg::delete_value(PROGRAM_KEY, AUTOSTART_VALUE);
  (void)reg::modify_hive([](reg::Hive& hive) {
    // The key goes only when neither subkeys nor values are left under it, so other data stored
    // there survives.
    if (!hive.has_key(PROGRAM_KEY) || !hive.subkeys(PROGRAM_KEY).empty() || !hive.values(PROGRAM_KEY).empty())
      return false;
    return hive.erase_tree(PROGRAM_KEY);
  });
}

std::optional<fs::path> autostart_entry_path() {
  auto home = platform::config_home();
  if (!home) return std::nullopt;
  return *home / "autostart" / AUTOSTART_ENTRY_NAME;
}

std::optional<std::string> quote_exec_argument(std::string_view arg) {
  if (!platform::is_valid_utf8(arg)) return std::nullopt;
  for (const unsigned char c : arg)
    if (c < 0x20 || c == 0x7F) return std::nullopt;
  std::string field;
  for (const char c : arg) field += c == '%' ? std::string("%%") : std::string(1, c);
  // Percent signs are already doubled here and need no quotes: 50% comes back as 50%%. An empty
  // argument goes on to become a bare pair of quotes.
  if (!field.empty() && field.find_first_of(RESERVED) == std::string::npos) return field;
  // Inside quotes `"`, '`', '$' and '\' take a backslash; the string escapes of the file then
  // write every backslash twice.
  std::string quoted = "\"";
  for (const char c : field) {
    // A backslash in the argument ends up as four, two from this line and two from the next; a
    // dollar sign gets two backslashes in front.
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += "\\\\";
    quoted += c == '\\' ? std::string("\\\\") : std::string(1, c);
  }
  quoted += '"';
  return quoted;
}

std::optional<std::string> autostart_entry_text(const fs::path& program) {
  auto exec = quote_exec_argument(program.native());
  if (!exec) return std::nullopt;
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Quorvantix\n"
         "Comment=Tray icon and drop ring of Quorvantix\n"
         "Exec=" + *exec + " " + std::string(LOGON_ARGUMENT) + "\n"
         "Terminal=false\n"
         "NoDisplay=true\n"
         "X-GNOME-Autostart-enabled=true\n"
         "X-GNOME-Autostart-Delay=" + std::to_string(LOGON_DELAY_SECONDS) + "\n";
}

bool set_autostart_entry(bool on, const fs::path& program) {
  const auto path = autostart_entry_path();
  if (!path) return false;
  std::error_code ec;
  // Switching off comes before the text is built, so it also works for a path that cannot be
  // quoted. Removing an absent file sets no error, so a repeated switch-off succeeds.
  if (!on) {
    fs::remove(*path, ec);
    return !ec && !fs::exists(*path, ec);
  }
  const auto text = autostart_entry_text(program);
  if (!text) return false;
  fs::create_directories(path->parent_path(), ec);
  if (ec) return false;
  return platform::write_file_atomic(*path, *text).has_value();
}

}  // namespace service
