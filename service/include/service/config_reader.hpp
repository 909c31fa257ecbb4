// The tray program's own reader of the few settings it needs. It does not parse the file's
// format: any line "key = value" counts, the first one wins, and the file is read again for
// every value (the main program may have rewritten it in between).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace service {

inline constexpr std::size_t MAX_CONFIG_FILE_BYTES = 65536;  // this size and larger: ignored
inline constexpr std::size_t RAW_STRING_CAPACITY = 256;
inline constexpr std::size_t RAW_INT_CAPACITY = 32;
inline constexpr std::int64_t INT_DIGIT_GUARD = 100000000;  // above it before a digit: invalid

// Capacities count characters and leave room for a terminator, as the buffers they stand for:
// a value keeps at most capacity - 1 characters.
inline constexpr std::size_t LANGUAGE_CAPACITY = 32;
inline constexpr std::size_t THEME_CAPACITY = 16;

// The whole file as UTF-8 (invalid bytes replaced); none when missing, unreadable or too big.
std::optional<std::string> read_config_file(const std::filesystem::path& path);

// The value of the first line whose trimmed key equals `key` exactly.
std::optional<std::string> config_get_raw(std::string_view text, std::string_view key, std::size_t capacity);
// The text between the double quotes of a quoted value, without escape processing.
std::optional<std::string> config_get_string(std::string_view text, std::string_view key, std::size_t capacity);
// An optionally signed run of digits; anything else, or too large a number, gives `fallback`.
std::int32_t config_get_int(std::string_view text, std::string_view key, std::int32_t fallback);

// The settings file of both programs, read anew for each value.
class ConfigSource {
 public:
  explicit ConfigSource(std::optional<std::filesystem::path> path) : path_(std::move(path)) {}
  std::optional<std::string> get_string(std::string_view key, std::size_t capacity) const;
  std::int32_t get_int(std::string_view key, std::int32_t fallback) const;
  const std::optional<std::filesystem::path>& path() const { return path_; }

 private:
  std::optional<std::filesystem::path> path_;
};

}  // namespace service
