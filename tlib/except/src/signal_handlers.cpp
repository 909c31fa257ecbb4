// The native side of crash capture: handlers for the fatal signals, on alternate stacks, and
// the terminate handler for exceptions that nothing catches. Both chain to what was there.
#define UNW_LOCAL_ONLY
#include <libunwind.h>
#include <signal.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cxxabi.h>
#include <exception>
#include <typeinfo>

#include "crash_state.hpp"
#include "tlib/except/fatal_abort.hpp"
#include "tlib/except/module_table.hpp"
#include "tlib/except/system_info.hpp"
#include "tlib/except/thread_start.hpp"

namespace tlib::except::detail {

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS};
struct sigaction g_previous[NSIG];
std::atomic<std::terminate_handler> g_previous_terminate{nullptr};
ucontext_t g_terminate_context;
char g_terminate_note[512];

void sleep_5ms() {
  timespec ts{0, 5'000'000};
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

// Claims the one report of the process. A thread that finds it taken by another thread waits
// until that report is finished (so that the process does not end before the upload); the
// owning thread faulting again gets false at once.
bool claim_native_report() {
  CrashState& s = crash_state();
  const std::uint32_t self = current_thread_id();
  std::uint32_t expected = 0;
  if (s.native_owner.compare_exchange_strong(expected, self)) return true;
  if (expected != self) {
    while (!s.native_finished.load(std::memory_order_acquire)) sleep_5ms();
  }
  return false;
}

void end_with_signal(int sig) {
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  // Still blocked while the handler runs: delivered, with the default action, on return.
  syscall(SYS_tgkill, getpid(), current_thread_id(), sig);
}

void chain(int sig, siginfo_t* info, void* uc) {
  const struct sigaction& prev = g_previous[sig];
  if (prev.sa_flags & SA_SIGINFO) {
    if (prev.sa_sigaction) prev.sa_sigaction(sig, info, uc);
  } else if (prev.sa_handler != SIG_DFL && prev.sa_handler != SIG_IGN && prev.sa_handler != nullptr) {
    prev.sa_handler(sig);
  }
  end_with_signal(sig);
}

int access_kind(int sig, const ucontext_t* uc) {
  if (sig != SIGSEGV || !uc) return -1;
  // The page-fault error code: bit 1 a write, bit 4 an instruction fetch.
  if (uc->uc_mcontext.gregs[REG_TRAPNO] != 14) return 0;
  const greg_t err = uc->uc_mcontext.gregs[REG_ERR];
  if (err & 0x10) return 8;
  if (err & 0x2) return 1;
  return 0;
}

void on_fatal_signal(int sig, siginfo_t* info, void* uc_void) {
  const int saved_errno = errno;
  auto* uc = static_cast<ucontext_t*>(uc_void);
  if (info && uc && system_info() && claim_native_report()) {
    NativeFault f;
    f.signal = sig;
    f.code = info->si_code;
    f.context = uc;
    f.fault_address = static_cast<std::uint64_t>(uc->uc_mcontext.gregs[REG_RIP]);
    // Only the kernel's own signals carry a fault address; a kill() from elsewhere does not.
    const bool from_kernel = info->si_code > 0;
    f.operand = from_kernel ? reinterpret_cast<std::uint64_t>(info->si_addr) : 0;
    f.access = from_kernel ? access_kind(sig, uc) : -1;
    const bool restarted = run_native_report(f);
    crash_state().native_finished.store(true, std::memory_order_release);
    if (restarted) {
      end_with_signal(sig);
      errno = saved_errno;
      return;
    }
  }
  chain(sig, info, uc_void);
  errno = saved_errno;
}

void append(char*& out, const char* end, const char* text) {
  while (*text && out + 1 < end) *out++ = *text++;
  *out = '\0';
}

// "tlib: uncaught exception TYPE: WHAT" for the report's notes. Runs in the terminate
// handler, where the heap still works.
const char* describe_current_exception(bool& fatal_abort) {
  fatal_abort = false;
  char* out = g_terminate_note;
  const char* end = g_terminate_note + sizeof g_terminate_note;
  append(out, end, "tlib: uncaught exception");
  const std::type_info* type = abi::__cxa_current_exception_type();
  if (!type) return g_terminate_note;
  int status = 0;
  char* name = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
  append(out, end, " ");
  append(out, end, status == 0 && name ? name : type->name());
  std::free(name);
  try {
    throw;
  } catch (const FatalAbort&) {
    fatal_abort = true;
  } catch (const std::exception& e) {
    append(out, end, ": ");
    append(out, end, e.what());
  } catch (...) {
  }
  return g_terminate_note;
}

void on_terminate() {
  if (system_info()) {
    bool fatal_abort = false;
    const char* note = describe_current_exception(fatal_abort);
    // A fatal abort was reported by the failure hook already: only keep the coming SIGABRT
    // from reporting it again.
    if (fatal_abort) {
      std::uint32_t expected = 0;
      if (crash_state().native_owner.compare_exchange_strong(expected, current_thread_id())) {
        crash_state().native_finished.store(true, std::memory_order_release);
      }
    } else if (claim_native_report()) {
      unw_getcontext(reinterpret_cast<unw_context_t*>(&g_terminate_context));
      NativeFault f;
      f.context = &g_terminate_context;
      f.fault_address = static_cast<std::uint64_t>(g_terminate_context.uc_mcontext.gregs[REG_RIP]);
      f.extra_note = note;
      const bool restarted = run_native_report(f);
      crash_state().native_finished.store(true, std::memory_order_release);
      if (restarted) {
        struct sigaction dfl {};
        dfl.sa_handler = SIG_DFL;
        sigaction(SIGABRT, &dfl, nullptr);
        std::abort();
      }
    }
  }
  std::terminate_handler previous = g_previous_terminate.load();
  if (previous) previous();
  std::abort();
}

}  // namespace

void install_native_handlers() {
  install_thread_alt_stack_for_main();
  for (int sig : kSignals) {
    struct sigaction sa {};
    sa.sa_sigaction = on_fatal_signal;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, &g_previous[sig]);
  }
  g_previous_terminate.exchange(std::set_terminate(on_terminate));
}

}  // namespace tlib::except::detail
