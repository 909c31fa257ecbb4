// The autostart switch (the registry value the main program's preferences write) and the
// XDG autostart entry that starts this program at logon.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace service {

inline constexpr std::string_view PROGRAM_KEY = "Software\\Tarvonet\\Quorvantix";
inline constexpr std::string_view AUTOSTART_VALUE = "Autostart";
inline constexpr std::string_view AUTOSTART_ENTRY_NAME = "quorvantix-service.desktop";
inline constexpr std::string_view LOGON_ARGUMENT = "/start";
inline constexpr int LOGON_DELAY_SECONDS = 60;

// On when the value reads as a nonzero DWORD; a missing value, another type or a failed read
// is off.
bool autostart_enabled();
// Writes the DWORD 1 or 0; false when the store could not be written.
bool write_autostart(bool on);
// "/uninst": deletes the value, then the program's key once it holds nothing else.
void remove_autostart_value();

// $XDG_CONFIG_HOME/autostart/quorvantix-service.desktop; none without a config folder.
std::optional<std::filesystem::path> autostart_entry_path();

// One argument of an Exec line, quoted by the Desktop Entry rules when it needs quotes
// ("%" doubled, string escapes applied); none for text an entry cannot hold (control
// characters, invalid UTF-8).
std::optional<std::string> quote_exec_argument(std::string_view arg);
// The whole entry that runs `program` with "/start"; none when the path cannot be written.
std::optional<std::string> autostart_entry_text(const std::filesystem::path& program);

// On: writes the entry for `program` (temporary file, then renamed over); off: deletes it.
// True when the entry is in the asked state afterwards.
bool set_autostart_entry(bool on, const std::filesystem::path& program);

}  // namespace service
