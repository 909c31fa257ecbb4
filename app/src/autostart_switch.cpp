#include "app/autostart_switch.hpp"

#include <sys/stat.h>

#include <string>

#include "platform/fs_exe.hpp"
#include "platform/registry.hpp"
#include "service/autostart.hpp"
#include "tlib/except/log_ring.hpp"

namespace app {

namespace reg = platform::registry;

std::optional<std::filesystem::path> installed_service_program() {
  const auto dir = platform::executable_dir();
  if (!dir) return std::nullopt;
  const auto program = *dir / SERVICE_PROGRAM_NAME;
  struct stat st {};
  if (::stat(program.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return program;
}

bool read_autostart() { return service::autostart_enabled(); }

std::expected<void, std::string> set_autostart(bool on, const std::optional<std::filesystem::path>& program) {
  const auto written = reg::set_value(service::PROGRAM_KEY, service::AUTOSTART_VALUE, reg::Value::dword(on ? 1 : 0));
  if (!written) return std::unexpected("Autostart " + std::to_string(written.error().code.value()));
  if (read_autostart() != on) return std::unexpected(std::string("Autostart -"));
  if (on && !program) return {};
  if (!service::set_autostart_entry(on, program.value_or(std::filesystem::path()))) {
    const auto path = service::autostart_entry_path();
    return std::unexpected("Autostart entry " + (path ? path->string() : std::string("-")));
  }
  return {};
}

bool apply_autostart_change(bool on, const std::optional<std::filesystem::path>& service_program) {
  const auto result = set_autostart(on, service_program);
  if (result) return on;
  tlib::except::log_line("autostart " + result.error());
  return !on;
}

}  // namespace app
