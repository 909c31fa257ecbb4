/*
 * Backs the renderer choice with the registry store and the real process environment. Reads,
 * writes and erasures pick a key by the kind of value and name the entry by the running program's
 * path, so programs do not share a record. When that path cannot be read, nothing is found, a
 * write reports failure and an erasure does nothing. One store, one environment and the choice
 * built on them serve the whole process.
 */
#include "device/registry_renderer_store.hpp"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/registry.hpp"

namespace tui {
namespace {

namespace reg = platform::registry;

constexpr char RENDERER_KEY[] = "Software\\TarvoUI\\Renderer";
constexpr char PROBE_KEY[] = "Software\\TarvoUI\\Renderer\\Probe";
constexpr char SOFTWARE_KEY[] = "Software\\TarvoUI\\Renderer\\Software";

const char* key_of(RendererValue value) { return value == RendererValue::Probe ? PROBE_KEY : SOFTWARE_KEY; }

// Each program keeps its own record: the value is named by the program's full path.
std::string program_path() {
  // The error_code overload turns a failed lookup into an empty path instead of an exception.
  std::error_code ec;
  const std::filesystem::path p = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : p.string();
}

}  // namespace

void RegistryRendererStore::clear_stray_values() {
  (void)reg::modify_hive([](reg::Hive& hive) {
    bool changed = false;
    // The compound assignment evaluates its right side every time, so erasing goes on after the
    // first success; a short-circuiting || would stop there.
    for (const reg::Hive::Entry& e : hive.values(RENDERER_KEY)) changed |= hive.erase_value(RENDERER_KEY, e.name);
    return changed;
  });
}

std::optional<std::uint64_t> RegistryRendererStore::get(RendererValue which) {
  const std::string name = program_path();
  if (name.empty()) return std::nullopt;
  const auto value = reg::get_value(key_of(which), name);
  // The result has two layers: the read itself can fail, or it can succeed and find no value. Both
  // count as no record.
  if (!value || !*value) return std::nullopt;
  // Software times are written as 64-bit values and the probe mark as a 32-bit one, so both widths
  // are accepted. A value of another type counts as absent.
  if (const auto q = (*value)->as_qword()) return *q;
  if (const auto d = (*value)->as_dword()) return *d;
  return std::nullopt;
}

bool RegistryRendererStore::set(RendererValue which, std::uint64_t data) {
  const std::string name = program_path();
  if (name.empty()) return false;
  const reg::Value value = which == RendererValue::Probe ? reg::Value::dword(static_cast<std::uint32_t>(data))
                                                     : reg::Value::qword(data);
  return reg::set_value(key_of(which), name, value).has_value();
}

void RegistryRendererStore::erase(RendererValue value) {
  const std::string name = program_path();
  if (!name.empty()) (void)reg::delete_value(key_of(value), name);
}

std::optional<std::string> ProcessEnvironment::get(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::optional<std::string>(v) : std::nullopt;
}

// The last argument makes setenv replace a value that is already there.
void ProcessEnvironment::set(const char* name, const char* value) { ::setenv(name, value, 1); }
void ProcessEnvironment::unset(const char* name) { ::unsetenv(name); }

RendererChoice& process_renderer_choice() {
  // Built on the first call. The choice holds references to the other two, so it is declared last
  // and destroyed first.
  static RegistryRendererStore store;
  static ProcessEnvironment environment;
  static RendererChoice choice(store, environment);
  return choice;
}

}  // namespace tui
