#pragma once

// The registry store: HKEY_CURRENT_USER values kept in one text file that every program of
// the product shares. Key paths and value names are compared ignoring ASCII case (as the
// Windows registry does) and keep the spelling they were created with.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <variant>
#include <vector>

#include "platform/result.hpp"

namespace platform::registry {

// The numbers are the Windows type codes.
enum class ValueType : std::uint32_t { String = 1 /* REG_SZ */, Dword = 4 /* REG_DWORD */, Qword = 11 /* REG_QWORD */ };

class Value {
 public:
  static Value string(std::string text) { return Value(std::move(text)); }
  static Value dword(std::uint32_t v) { return Value(v); }
  static Value qword(std::uint64_t v) { return Value(v); }

  ValueType type() const;
  const std::string* as_string() const { return std::get_if<std::string>(&data_); }
  std::optional<std::uint32_t> as_dword() const;
  std::optional<std::uint64_t> as_qword() const;
  friend bool operator==(const Value&, const Value&) = default;

 private:
  using Data = std::variant<std::string, std::uint32_t, std::uint64_t>;
  explicit Value(Data d) : data_(std::move(d)) {}
  Data data_;
};

using RegistryError = PlatformError;
using platform::Result;

// The whole hive in memory. Key paths are relative to HKEY_CURRENT_USER and use backslashes
// ("Software\\Tarvonet"); the empty value name is the key's default value.
class Hive {
 public:
  struct Entry {
    std::string name;
    Value value;
  };
  struct Key {
    std::string path;
    std::vector<Entry> values;
  };

  bool has_key(std::string_view key) const;
  const Value* find(std::string_view key, std::string_view name) const;
  // Creates the key and its parents when missing; false for an invalid path.
  bool create_key(std::string_view key);
  // Creates the key when missing; false (and nothing changed) for an invalid path or name.
  bool set(std::string_view key, std::string_view name, Value value);
  bool erase_value(std::string_view key, std::string_view name);
  // Removes the key with all its subkeys; false when there was none.
  bool erase_tree(std::string_view key);
  // The direct subkeys' names and the values of a key, in file order.
  std::vector<std::string> subkeys(std::string_view key) const;
  std::vector<Entry> values(std::string_view key) const;
  const std::vector<Key>& keys() const { return keys_; }

  // A key path is valid when it has at least one part and no control characters.
  static bool valid_key_path(std::string_view key);
  static bool valid_value_name(std::string_view name);

 private:
  Key* find_key(std::string_view key);
  const Key* find_key(std::string_view key) const;
  std::vector<Key> keys_;
};

// The text form: a header line, then "[HKEY_CURRENT_USER\path]" lines each followed by its
// values as "name"="text", "name"=dword:xxxxxxxx or "name"=hex(b):8 bytes little-endian.
std::string format_hive(const Hive& hive);
std::expected<Hive, std::string> parse_hive(std::string_view text);

// $QUORVANTIX_REGISTRY_DIR when set, else $XDG_CONFIG_HOME/Tarvonet (default ~/.config).
std::filesystem::path registry_dir();
std::filesystem::path hive_file();  // registry_dir() / "registry.reg"

// A snapshot of the hive (empty when the file does not exist yet).
Result<Hive> read_hive();
// Read-modify-write under an exclusive lock shared by all processes: `change` sees the
// current hive and returns true when it changed it; the hive is then written to a temporary
// file, synced and renamed over. Nothing is written when `change` returns false.
Result<void> modify_hive(const std::function<bool(Hive&)>& change);

Result<std::optional<Value>> get_value(std::string_view key, std::string_view name);
Result<void> set_value(std::string_view key, std::string_view name, Value value);
Result<bool> delete_value(std::string_view key, std::string_view name);
Result<bool> delete_key_tree(std::string_view key);

}  // namespace platform::registry
