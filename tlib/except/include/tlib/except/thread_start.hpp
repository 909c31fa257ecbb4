// The one way the programs start their threads: each gets an alternate signal stack, so that a
// stack overflow on it still reaches the crash handler. Threads that libraries start have none;
// a stack overflow there may end the process without a report.
#pragma once

#include <pthread.h>
#include <signal.h>

#include <cstddef>
#include <expected>
#include <functional>
#include <string>
#include <system_error>

namespace tlib::except {

inline constexpr std::size_t ALT_SIGNAL_STACK_BYTES = 256 * 1024;

// Installs an alternate signal stack on the calling thread for the guard's lifetime (kept when
// one of at least ALT_SIGNAL_STACK_BYTES is already there); restores the previous one after.
class AltSignalStack {
 public:
  AltSignalStack();
  ~AltSignalStack();
  AltSignalStack(const AltSignalStack&) = delete;
  AltSignalStack& operator=(const AltSignalStack&) = delete;
  bool active() const { return active_; }

 private:
  void* mapping_ = nullptr;
  std::size_t mapping_size_ = 0;
  bool active_ = false;
  bool restore_ = false;
  stack_t previous_{};
};

// Starts `body` on a new thread named `name` (cut to 15 bytes) with `stack_size` bytes of stack
// (0: the default) and an alternate signal stack. The caller joins or detaches the thread.
std::expected<pthread_t, std::error_code> start_thread(std::string name, std::function<void()> body,
                                                       std::size_t stack_size = 0);

// The calling thread's name, "main" for the thread that runs the program's entry.
std::string current_thread_name();

namespace detail {
// The main thread's alternate stack, in static storage (install time).
void install_thread_alt_stack_for_main();
}  // namespace detail

}  // namespace tlib::except
