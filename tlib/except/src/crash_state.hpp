// Process-wide state shared by the parts of the crash handler. Everything here is created at
// most once and never freed: the crash paths may read it at any time.
#pragma once

#include <signal.h>
#include <ucontext.h>

#include <atomic>
#include <cstdint>

namespace tlib::except::detail {

// The native report handed to the sender thread.
struct NativeReportSlot {
  std::atomic<const char*> text{nullptr};
  std::atomic<std::uint64_t> length{0};
  std::atomic<std::uint8_t> done{0};
  std::atomic<std::uint8_t> pending{0};
};

struct CrashState {
  // The sender's wake handle (an eventfd), -1 until the sender reported back to install().
  std::atomic<int> sender_handle{-1};
  NativeReportSlot native_slot;
  // Fatal-abort and handled reports tried, compared with max_reports.
  std::atomic<std::uint64_t> report_counter{0};
  // Thread id of the thread writing the native report (0: none yet); set once.
  std::atomic<std::uint32_t> native_owner{0};
  std::atomic<bool> native_finished{false};
};

CrashState& crash_state();

// Wakes the sender thread; async-signal-safe.
void wake_sender();

// What the native report describes.
struct NativeFault {
  int signal = 0;  // 0: an exception escaped to std::terminate
  int code = 0;    // si_code
  std::uint64_t fault_address = 0;  // the instruction
  std::uint64_t operand = 0;        // the data address of SIGSEGV/SIGBUS
  int access = -1;                  // 0 read, 1 write, 8 execute, -1 not a memory fault
  const ucontext_t* context = nullptr;
  const char* extra_note = nullptr;  // a "tlib: " line of the caller's
};

// Writes the report, hands it over, may restart or show the box. Returns true when a new
// instance was started (the caller then ends the process). Async-signal-safe.
bool run_native_report(const NativeFault& fault);

// The report text of the last run_native_report (tests read it through the sender).
const char* native_report_text(std::uint64_t& length);

// A stack word shown as "(text)": five printable bytes, or UTF-16 with three printable units.
bool looks_like_text(std::uint64_t value);

// Driver-module check, by name.
bool is_gpu_driver_module(const char* name);

// Restart after a crash; async-signal-safe.
bool restart_after_crash(bool driver_fault);

// Shows the crash box for the report at the prepared path, waits for it and then removes the
// report file. Signal-safe.
void show_crash_box_signal_safe();
// Prepares the crash box's argument vector and report path (install time).
void prepare_crash_box(const char* program);
// The prepared report path, or null when no box is configured.
const char* crash_box_report_path();

// Installs the signal handlers and the terminate handler (install time).
void install_native_handlers();

}  // namespace tlib::except::detail

namespace tlib::except::detail {
// Seconds east of UTC for the report's local time; refreshed outside the handler.
extern std::atomic<long> g_utc_offset_seconds;
void refresh_utc_offset();
}  // namespace tlib::except::detail
