#include <algorithm>

#include "platform/registry.hpp"

namespace platform::registry {
namespace {

char fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_ci(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return fold(x) == fold(y); });
}

bool has_control(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

// "\\Software\\\\Tarvonet\\" and "Software\\Tarvonet" name the same key.
std::string normalize(std::string_view key) {
  std::string out;
  std::size_t i = 0;
  while (i < key.size()) {
    const std::size_t end = std::min(key.find('\\', i), key.size());
    if (end > i) {
      if (!out.empty()) out.push_back('\\');
      out.append(key.substr(i, end - i));
    }
    i = end + 1;
  }
  return out;
}

// True when `path` lies below `parent` (both normalised).
bool is_below(std::string_view path, std::string_view parent) {
  return path.size() > parent.size() + 1 && path[parent.size()] == '\\' &&
         same_ci(path.substr(0, parent.size()), parent);
}

}  // namespace

ValueType Value::type() const {
  switch (data_.index()) {
    case 0: return ValueType::String;
    case 1: return ValueType::Dword;
    default: return ValueType::Qword;
  }
}

std::optional<std::uint32_t> Value::as_dword() const {
  if (const auto* v = std::get_if<std::uint32_t>(&data_)) return *v;
  return std::nullopt;
}

std::optional<std::uint64_t> Value::as_qword() const {
  if (const auto* v = std::get_if<std::uint64_t>(&data_)) return *v;
  return std::nullopt;
}

bool Hive::valid_key_path(std::string_view key) { return !normalize(key).empty() && !has_control(key); }
bool Hive::valid_value_name(std::string_view name) { return !has_control(name); }

Hive::Key* Hive::find_key(std::string_view key) {
  const std::string k = normalize(key);
  const auto it = std::find_if(keys_.begin(), keys_.end(), [&](const Key& x) { return same_ci(x.path, k); });
  return it == keys_.end() ? nullptr : &*it;
}

const Hive::Key* Hive::find_key(std::string_view key) const { return const_cast<Hive*>(this)->find_key(key); }

bool Hive::has_key(std::string_view key) const { return find_key(key) != nullptr; }

const Value* Hive::find(std::string_view key, std::string_view name) const {
  const Key* k = find_key(key);
  if (!k) return nullptr;
  for (const auto& e : k->values)
    if (same_ci(e.name, name)) return &e.value;
  return nullptr;
}

bool Hive::create_key(std::string_view key) {
  const std::string k = normalize(key);
  if (k.empty() || has_control(k)) return false;
  // Parents first, so that every key's parent exists, as in the registry itself.
  for (std::size_t pos = k.find('\\'); pos != std::string::npos; pos = k.find('\\', pos + 1))
    if (!find_key(k.substr(0, pos))) keys_.push_back(Key{k.substr(0, pos), {}});
  if (!find_key(k)) keys_.push_back(Key{k, {}});
  return true;
}

bool Hive::set(std::string_view key, std::string_view name, Value value) {
  if (!valid_key_path(key) || !valid_value_name(name)) return false;
  create_key(key);
  Key* k = find_key(key);
  for (auto& e : k->values)
    if (same_ci(e.name, name)) {
      e.value = std::move(value);
      return true;
    }
  k->values.push_back(Entry{std::string(name), std::move(value)});
  return true;
}

bool Hive::erase_value(std::string_view key, std::string_view name) {
  Key* k = find_key(key);
  if (!k) return false;
  const auto it = std::find_if(k->values.begin(), k->values.end(), [&](const Entry& e) { return same_ci(e.name, name); });
  if (it == k->values.end()) return false;
  k->values.erase(it);
  return true;
}

bool Hive::erase_tree(std::string_view key) {
  const std::string k = normalize(key);
  if (k.empty()) return false;
  const auto before = keys_.size();
  std::erase_if(keys_, [&](const Key& x) { return same_ci(x.path, k) || is_below(x.path, k); });
  return keys_.size() != before;
}

std::vector<std::string> Hive::subkeys(std::string_view key) const {
  const std::string k = normalize(key);
  std::vector<std::string> out;
  for (const auto& x : keys_) {
    if (!k.empty() && !is_below(x.path, k)) continue;
    const std::string_view rest = std::string_view(x.path).substr(k.empty() ? 0 : k.size() + 1);
    const std::string_view child = rest.substr(0, rest.find('\\'));
    if (std::none_of(out.begin(), out.end(), [&](const std::string& o) { return same_ci(o, child); }))
      out.emplace_back(child);
  }
  return out;
}

std::vector<Hive::Entry> Hive::values(std::string_view key) const {
  const Key* k = find_key(key);
  return k ? k->values : std::vector<Entry>{};
}

}  // namespace platform::registry
