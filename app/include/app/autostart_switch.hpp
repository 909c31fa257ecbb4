// The autostart switch of the preferences page: the registry value the tray program reads at
// logon, and the XDG autostart entry that starts the tray program at all.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

namespace app {

inline constexpr const char* SERVICE_PROGRAM_NAME = "QuorvantixService";

// The tray program beside this one, when it is a regular file; none when it is missing or
// this program's folder cannot be read.
std::optional<std::filesystem::path> installed_service_program();

// On exactly when the value is a nonzero DWORD.
bool read_autostart();

// Writes the DWORD 1 or 0 and reads it back; then writes (on) or removes (off) the autostart
// entry of the tray program. The error text: "Autostart " and the reason, "Autostart -" when
// the value reads back different, "Autostart entry " and the path when the entry fails.
// Without the tray program no entry is written (there is nothing it could start).
std::expected<void, std::string> set_autostart(bool on, const std::optional<std::filesystem::path>& service_program =
                                                            installed_service_program());

// The check box's listener: on a failure one log line "autostart " and the error; the result
// is the state the box must show afterwards (the state before the click on a failure).
bool apply_autostart_change(bool on, const std::optional<std::filesystem::path>& service_program =
                                               installed_service_program());

}  // namespace app
