// The settings store: ordered key/value entries backed by "Quorvantix.toml".
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/fs_config.hpp"

namespace core {

using SettingValue = std::variant<std::int64_t, std::string>;

struct SettingEntry {
  std::string key;
  SettingValue value;
};

struct Settings {
  std::vector<SettingEntry> entries;
  std::optional<std::filesystem::path> path;  // none: nothing is ever written
  // Set when the file exists but could not be read or was not UTF-8: writing the few keys we
  // hold in memory would wipe every other setting, so changes stay in memory only.
  bool write_blocked = false;
};

inline constexpr std::string_view SETTINGS_FILE_NAME = platform::SETTINGS_FILE_NAME;

// "Quorvantix.toml" beside the executable when one is there (portable mode), else
// $XDG_CONFIG_HOME/Quorvantix/Quorvantix.toml (default ~/.config); none when neither is known.
std::optional<std::filesystem::path> settings_file_path();

Settings load_settings();
Settings load_settings_from(std::optional<std::filesystem::path> path);
// Entries parsed from the file's text (bad lines skipped, first occurrence of a key wins).
std::vector<SettingEntry> parse_settings_text(std::string_view text);
// The whole file as the writer produces it.
std::string settings_text(const std::vector<SettingEntry>& entries);

const SettingValue* find_setting(const std::vector<SettingEntry>& entries, std::string_view key);
std::string setting_str(const Settings& settings, std::string_view key, std::string_view fallback);
std::int32_t setting_int(const Settings& settings, std::string_view key, std::int32_t fallback);
// Changes one key and rewrites the whole file; write errors are logged, never reported.
void set_setting(Settings& settings, std::string key, SettingValue value);

// The text without every U+FEFF at its start.
std::string_view strip_bom(std::string_view text);

}  // namespace core
