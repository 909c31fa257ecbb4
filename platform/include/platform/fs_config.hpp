#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace platform {

inline constexpr std::string_view SETTINGS_FILE_NAME = "Quorvantix.toml";

// $XDG_CONFIG_HOME when absolute, else ~/.config (HOME, then the password database).
std::optional<std::filesystem::path> config_home();

// The settings file both programs read: "Quorvantix.toml" beside the executable when one is
// there (portable mode), else config_home()/Quorvantix/Quorvantix.toml.
std::optional<std::filesystem::path> settings_file_path();

}  // namespace platform
