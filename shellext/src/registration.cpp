// The registration exports. The classic handler's keys go into the registry store (the
// per-user hive; this platform has no machine hive, so those writes count as refused, which
// the per-machine half allows), and the file-manager faces are written beside them. The
// package half of the other platform has no counterpart here.
#include <sys/stat.h>

#include <functional>
#include <thread>

#include "faces/faces.hpp"
#include "launch.hpp"
#include "module.hpp"
#include "platform/registry.hpp"
#include "shellext/exports.h"

namespace qx {

namespace {

namespace reg = platform::registry;

constexpr std::string_view CLASS_ID_TEXT = "{E5B8580E-B036-467F-A089-C3305EABD547}";
constexpr std::string_view CLASS_KEY = "Software\\Classes\\CLSID\\{E5B8580E-B036-467F-A089-C3305EABD547}";
constexpr std::string_view INPROC_KEY =
    "Software\\Classes\\CLSID\\{E5B8580E-B036-467F-A089-C3305EABD547}\\InprocServer32";
constexpr std::string_view HANDLER_KEY = "Software\\Classes\\*\\ShellEx\\ContextMenuHandlers\\Quorvantix";
constexpr std::string_view CLASS_NAME = "Quorvantix Shell Menu";
constexpr std::string_view THREADING_MODEL_VALUE = "ThreadingModel";
constexpr std::string_view THREADING_MODEL = "Apartment";
constexpr std::string_view DEFAULT_VALUE = "";

enum class RegistryHive { CurrentUser, LocalMachine };
constexpr RegistryHive HIVES[] = {RegistryHive::CurrentUser, RegistryHive::LocalMachine};

std::optional<std::string> read_reg_string(RegistryHive hive, std::string_view key, std::string_view name) {
  if (hive != RegistryHive::CurrentUser) return std::nullopt;
  const auto value = reg::get_value(key, name);
  if (!value || !*value) return std::nullopt;
  const std::string* text = (*value)->as_string();
  return text ? std::optional<std::string>(*text) : std::nullopt;
}

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

bool is_regular_file(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool is_classic_registered(RegistryHive hive) {
  const auto handler = read_reg_string(hive, HANDLER_KEY, DEFAULT_VALUE);
  return handler && equal_ignoring_ascii_case(*handler, CLASS_ID_TEXT);
}

// All five values in one locked write of the hive; every value is tried.
bool write_classic_keys(RegistryHive hive, const std::string& program, const std::string& library) {
  if (hive != RegistryHive::CurrentUser) return false;
  bool all_set = true;
  const auto written = reg::modify_hive([&](reg::Hive& h) {
    all_set &= h.set(SHELL_EXT_KEY, EXE_PATH_VALUE, reg::Value::string(program));
    all_set &= h.set(CLASS_KEY, DEFAULT_VALUE, reg::Value::string(std::string(CLASS_NAME)));
    all_set &= h.set(INPROC_KEY, DEFAULT_VALUE, reg::Value::string(library));
    all_set &= h.set(INPROC_KEY, THREADING_MODEL_VALUE, reg::Value::string(std::string(THREADING_MODEL)));
    all_set &= h.set(HANDLER_KEY, DEFAULT_VALUE, reg::Value::string(std::string(CLASS_ID_TEXT)));
    return true;
  });
  return written.has_value() && all_set;
}

// False only when the per-user registration could not be written.
bool sync_classic_registration(const std::string& program, const std::string& library) {
  bool failed = false;
  for (const RegistryHive hive : HIVES) {
    const auto inproc = read_reg_string(hive, INPROC_KEY, DEFAULT_VALUE);
    const bool present =
        inproc && !inproc->empty() && is_regular_file(*inproc) && is_classic_registered(hive);
    // Paths are compared exactly: file names here are case-sensitive.
    bool write_needed = !present || *inproc != library;
    if (hive == RegistryHive::CurrentUser)
      write_needed =
          write_needed || read_reg_string(hive, SHELL_EXT_KEY, EXE_PATH_VALUE).value_or("") != program;
    if (!write_needed) continue;
    if (!write_classic_keys(hive, program, library) && hive == RegistryHive::CurrentUser) {
      set_last_error_text("classic: registry write failed");
      failed = true;
    }
  }
  // File managers watch their own files; there is no association change to announce.
  return !failed;
}

void remove_classic_registration() {
  for (const RegistryHive hive : HIVES) {
    if (hive != RegistryHive::CurrentUser) continue;
    const auto snapshot = reg::read_hive();
    if (!snapshot || (!snapshot->has_key(CLASS_KEY) && !snapshot->has_key(HANDLER_KEY))) continue;
    // Best effort: a removal that fails leaves keys nobody reads without the library.
    (void)reg::modify_hive([](reg::Hive& h) {
      bool changed = h.erase_tree(HANDLER_KEY);
      changed = h.erase_tree(CLASS_KEY) || changed;
      changed = h.erase_tree(SHELL_EXT_KEY) || changed;
      return changed;
    });
  }
}

bool report_all(const std::vector<std::string>& errors) {
  for (const std::string& e : errors) set_last_error_text(e);
  return errors.empty();
}

HRESULT sync_worker(const std::string& program) {
  const std::string library = parent_path(program) + "/" + std::string(LIBRARY_SUBPATH);
  const bool classic = sync_classic_registration(program, library);
  const bool faces = report_all(faces::sync_faces(program));
  return classic && faces ? S_OK : E_FAIL;
}

HRESULT uninstall_worker() {
  const bool faces = report_all(faces::remove_faces());
  remove_classic_registration();
  return faces ? S_OK : E_FAIL;
}

HRESULT guarded(const std::function<HRESULT()>& work) {
  try {
    return work();
  } catch (...) {
    const HRESULT hr = exception_to_hresult();
    set_last_error_text("exception " + format_hresult(hr));
    return hr;
  }
}

// Each export does its work on a thread of its own and waits for it.
HRESULT run_on_worker_thread(const std::function<HRESULT()>& work) {
  HRESULT result = E_FAIL;
  std::thread worker([&] { result = guarded(work); });
  worker.join();
  return result;
}

}  // namespace

}  // namespace qx

using namespace qx;

extern "C" __attribute__((visibility("default"))) HRESULT QxShellSync(const char* exe_path, int /*flag*/) {
  return guarded([&]() -> HRESULT {
    last_error_text().clear();
    if (!exe_path || !*exe_path) {
      set_last_error_text("QxShellSync: no program path");
      return E_INVALIDARG;
    }
    std::string program(exe_path);
    // The path ends up in every file manager's menu: a relative one would start nothing.
    if (program.front() != '/') {
      set_last_error_text("QxShellSync: program path is not absolute: " + program);
      return E_INVALIDARG;
    }
    return run_on_worker_thread([program] { return sync_worker(program); });
  });
}

extern "C" __attribute__((visibility("default"))) HRESULT QxShellUninstall() {
  return guarded([]() -> HRESULT {
    last_error_text().clear();
    return run_on_worker_thread(uninstall_worker);
  });
}

extern "C" __attribute__((visibility("default"))) const char* QxShellLastError() {
  return last_error_text().c_str();
}
