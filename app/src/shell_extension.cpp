#include "app/shell_extension.hpp"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/std_streams.hpp"
#include "platform/fs_exe.hpp"
#include "shellext/exports.h"

namespace app {

namespace {

constexpr const char* LIBRARY_SUBPATH = "shell/x64/libQuorvantixShl.so";

std::string own_program_path() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.string();
}

bool is_regular_file(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string hresult_text(qx::HRESULT hr) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "0x%08x", static_cast<unsigned>(hr));
  return digits;
}

class Library {
 public:
  explicit Library(const std::string& path) : handle_(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {}
  ~Library() {
    if (handle_) dlclose(handle_);
  }
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
  bool loaded() const { return handle_ != nullptr; }
  template <class F>
  F bind(const char* name) const {
    return reinterpret_cast<F>(dlsym(handle_, name));
  }

 private:
  void* handle_;
};

int report(const std::expected<void, std::string>& result) {
  if (!result) write_stderr_line("[shell] " + result.error());
  return 0;
}

}  // namespace

std::string shell_extension_path() {
  const auto dir = platform::executable_dir();
  return dir ? (*dir / LIBRARY_SUBPATH).string() : std::string(LIBRARY_SUBPATH);
}

std::expected<void, std::string> sync_shell_extension(bool install, std::uint8_t flag) {
  const std::string path = shell_extension_path();
  // A relative path would load whatever lies under the current folder.
  if (!path.starts_with('/') || !is_regular_file(path)) return std::unexpected("not found: " + path);
  const Library library(path);
  if (!library.loaded()) {
    const char* why = dlerror();
    return std::unexpected(std::string("dlopen failed (") + (why ? why : "") + "): " + path);
  }
  const auto sync = library.bind<qx::QxShellSyncFn>("QxShellSync");
  const auto uninstall = library.bind<qx::QxShellUninstallFn>("QxShellUninstall");
  const auto last_error = library.bind<qx::QxShellLastErrorFn>("QxShellLastError");
  if (!sync || !uninstall || !last_error) return std::unexpected("exports missing (old DLL?): " + path);
  const qx::HRESULT hr = install ? sync(own_program_path().c_str(), flag) : uninstall();
  if (hr == 0) return {};
  // The text belongs to the library: it is copied before the library goes.
  const char* text = last_error();
  const std::string message = text && is_valid_utf8(text) ? text : "";
  return std::unexpected(hresult_text(hr) + " " + message);
}

int run_shell_road(bool install) { return report(sync_shell_extension(install, 1)); }

int run_install_road() { return run_shell_road(true); }

}  // namespace app
