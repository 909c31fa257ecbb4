// A program that installs the crash handler and then fails in the way its first argument
// names. Its settings come from the environment (QV_CRASH_*), so that the tests can vary them.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tlib/except/crash_report.hpp"
#include "tlib/except/fatal_abort.hpp"
#include "tlib/except/install.hpp"
#include "tlib/except/log_ring.hpp"
#include "tlib/except/module_table.hpp"
#include "tlib/except/restart.hpp"
#include "tlib/except/thread_start.hpp"

// noipa: optimised builds must neither clone nor fold these, whose frames the tests look for.
#define CRASH_FN extern "C" __attribute__((noinline, noipa, no_sanitize_address, no_sanitize_undefined))

namespace te = tlib::except;

namespace {

std::uint64_t env_number(const char* name, std::uint64_t fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::strtoull(v, nullptr, 10) : fallback;
}

std::string env_text(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

}  // namespace

volatile int g_zero = 0;
volatile int g_sink = 0;
volatile std::uintptr_t g_low_address = 0x10;  // hidden from the compiler's bounds checks

CRASH_FN void crash_read() { g_sink = *reinterpret_cast<volatile int*>(g_low_address); }
CRASH_FN void crash_write() { *reinterpret_cast<volatile int*>(g_low_address) = 1; }
// A stack whose every word points into the program, so that the report's stack section is
// as long as it gets.
CRASH_FN void crash_write_under_full_stack() {
  volatile std::uint64_t words[600];
  for (auto& w : words) w = reinterpret_cast<std::uint64_t>(&crash_write);
  crash_write();
  g_sink = static_cast<int>(words[0]);
}
CRASH_FN void crash_exec() {
  void (*volatile fn)() = nullptr;
  fn();
  g_sink = 1;  // keeps the call from being a tail jump
}
CRASH_FN void crash_fpe() { g_sink = 10 / g_zero; }
CRASH_FN void crash_ill() { __builtin_trap(); }
CRASH_FN void crash_abort() { std::abort(); }
CRASH_FN void crash_trap() {
  asm volatile("int3");
  g_sink = 1;
}
CRASH_FN void crash_sys() {
  raise(SIGSYS);
  g_sink = 1;
}
CRASH_FN void crash_bus() {
  char path[] = "/tmp/qv-bus-XXXXXX";
  const int fd = mkstemp(path);
  unlink(path);
  if (ftruncate(fd, 4096) != 0) return;
  auto* p = static_cast<volatile char*>(mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
  if (ftruncate(fd, 0) != 0) return;
  p[0] = 1;  // the page is beyond the end of the file now
}
CRASH_FN int crash_recurse(int depth) {
  volatile char frame[4096];
  if (depth == g_zero - 1) return 0;  // never true; keeps the recursion finite to the compiler
  frame[0] = static_cast<char>(depth);
  frame[4095] = frame[0];
  return crash_recurse(depth + 1) + frame[4095];
}
CRASH_FN void crash_throw() { throw std::runtime_error("boom"); }
CRASH_FN void crash_panic() { te::fatal_abort("the sky fell"); }

int main(int argc, char** argv) {
  rlimit no_core{0, 0};
  setrlimit(RLIMIT_CORE, &no_core);

  const te::RestartWait wait = te::wait_for_restart_predecessor();
  if (wait.variable_removed) {
    // The new instance after a crash: tell the test what it was given, and stop.
    std::ofstream out(env_text("QV_RESTART_MARKER"));
    out << "waited=" << (wait.waited_for ? *wait.waited_for : 0) << "\n"
        << "gone=" << wait.predecessor_gone << "\n"
        << "software=" << env_text("TARVOUI_SOFTWARE") << "\n"
        << "restart_var=" << (std::getenv("TLIB_RESTART_ON_CRASH") ? "set" : "unset") << "\n"
        << "wait_var=" << (std::getenv("TLIB_RESTART_WAIT") ? "set" : "unset") << "\n"
        << "args=" << argc << "\n";
    return 0;
  }

  const std::string mode = argc > 1 ? argv[1] : "";
  const int count = argc > 2 ? std::atoi(argv[2]) : 1;

  te::log_line("convert PNG 3 files");
  if (const char* line = std::getenv("QV_CRASH_LOG_LINE")) te::log_line(line);

  te::CrashConfig config;
  config.app_name = "Quorvantix";
  config.app_version = "2.2.0";
  config.app_language = "en";
  config.report_user_agent = "Mozilla/5.0 (Windows NT 10.0; Win64; x64)";
  config.report_url = env_text("QV_CRASH_URL");
  config.crash_box_program = env_text("QV_CRASH_BOX");
  config.crash_message_box = !config.crash_box_program.empty();
  config.max_reports = env_number("QV_CRASH_MAX_REPORTS", 3);
  config.max_log_reports = env_number("QV_CRASH_MAX_LOG_REPORTS", 10);
  config.log_batch_interval = std::chrono::milliseconds(env_number("QV_CRASH_LOG_INTERVAL_MS", 30000));
  config.native_send_wait = std::chrono::milliseconds(env_number("QV_CRASH_SEND_WAIT_MS", 6000));
  config.upload_transfer_timeout = std::chrono::milliseconds(env_number("QV_CRASH_TRANSFER_TIMEOUT_MS", 20000));
  if (!te::install(config)) return 3;

  if (mode == "segv-read") crash_read();
  if (mode == "segv-write") crash_write();
  if (mode == "segv-exec") crash_exec();
  if (mode == "fpe") crash_fpe();
  if (mode == "ill") crash_ill();
  if (mode == "abort") crash_abort();
  if (mode == "trap") crash_trap();
  if (mode == "sys") crash_sys();
  if (mode == "bus") crash_bus();
  if (mode == "throw") crash_throw();
  if (mode == "panic") crash_panic();
  if (mode == "driver") {
    void* lib = dlopen(env_text("QV_FAKE_DRIVER").c_str(), RTLD_NOW);
    auto* fn = lib ? reinterpret_cast<void (*)()>(dlsym(lib, "qv_driver_crash")) : nullptr;
    if (!fn) return 4;
    te::refresh_module_table();  // as the program does after work that loads libraries
    fn();
  }
  if (mode == "unloaded") {
    // A call into a library that is gone by then.
    void* lib = dlopen(env_text("QV_FAKE_DRIVER").c_str(), RTLD_NOW);
    auto* fn = lib ? reinterpret_cast<void (*)()>(dlsym(lib, "qv_driver_crash")) : nullptr;
    if (!fn) return 4;
    te::refresh_module_table();
    dlclose(lib);
    te::refresh_module_table();
    fn();
  }
  if (mode == "many-modules") {
    // A module list that leaves no room for the stack section.
    std::vector<te::ModuleEntry> fake = te::module_table_entries();
    for (std::uint64_t i = 0; i < static_cast<std::uint64_t>(count); ++i) {
      te::ModuleEntry e{};
      std::string name = std::to_string(i);
      name.resize(43, 'm');
      te::detail::set_module_name(e, name.c_str());
      e.base = e.bias = 0x10000000000 + i * 0x1000;
      e.size = 0x1000;
      fake.push_back(e);
    }
    te::detail::apply_module_snapshot(fake);
    crash_write_under_full_stack();
  }
  if (mode == "stack-overflow") {
    auto t = te::start_thread("overflow", [] { crash_recurse(0); }, 256 * 1024);
    if (t) pthread_join(*t, nullptr);
  }
  if (mode == "two-threads") {
    // The second fault comes while the first report is still being uploaded.
    auto a = te::start_thread("first", [] { crash_write(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    auto b = te::start_thread("second", [] { crash_read(); });
    if (a) pthread_join(*a, nullptr);
  }
  if (mode == "handled") {
    for (int i = 0; i < count; ++i) te::report_handled("handled failure " + std::to_string(i + 1));
  }
  if (mode == "guarded") {
    const bool saved = te::in_guarded_region();
    te::set_in_guarded_region(true);
    std::string message;
    try {
      crash_panic();
    } catch (const te::FatalAbort& abort) {
      message = te::panic_message(abort);
    }
    te::set_in_guarded_region(saved);
    const auto& where = te::guarded_failure_location();
    te::report_handled(message + " (" + (where ? *where : "") + ")");
  }
  if (mode == "log") {
    for (int i = 0; i < count; ++i) {
      te::add_log_entry("worker", "batch " + std::to_string(i + 1));
      std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    }
  }
  return 0;
}
