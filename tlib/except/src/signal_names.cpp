/*
 * Translates signal numbers, signal codes and whole faults into fixed names for the native report.
 * The results are string literals, so nothing is allocated or freed and no result is null, which
 * suits use inside a signal handler. Unknown values get a general word instead of failing.
 */
#include "signal_names.hpp"

#include <signal.h>

#include <cstdint>

namespace tlib::except::detail {

const char* signal_name(int sig) {
  switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    case SIGTRAP: return "SIGTRAP";
    case SIGSYS: return "SIGSYS";
    default: return "signal";
  }
}

const char* code_name(int sig, int code) {
  // These codes mean the same for every signal, so they are tested before the signal is looked at.
  switch (code) {
    case SI_USER: return "SI_USER";
    case SI_TKILL: return "SI_TKILL";
    case SI_QUEUE: return "SI_QUEUE";
    case SI_KERNEL: return "SI_KERNEL";
    default: break;
  }
  // From here the number alone is ambiguous: 1 is SEGV_MAPERR for SIGSEGV, but FPE_INTDIV for
  // SIGFPE and ILL_ILLOPC for SIGILL.
  if (sig == SIGSEGV) {
    switch (code) {
      case SEGV_MAPERR: return "SEGV_MAPERR";
      case SEGV_ACCERR: return "SEGV_ACCERR";
#ifdef SEGV_BNDERR
      case SEGV_BNDERR: return "SEGV_BNDERR";
#endif
#ifdef SEGV_PKUERR
      case SEGV_PKUERR: return "SEGV_PKUERR";
#endif
    }
  } else if (sig == SIGBUS) {
    switch (code) {
      case BUS_ADRALN: return "BUS_ADRALN";
      case BUS_ADRERR: return "BUS_ADRERR";
      case BUS_OBJERR: return "BUS_OBJERR";
    }
  } else if (sig == SIGILL) {
    switch (code) {
      case ILL_ILLOPC: return "ILL_ILLOPC";
      case ILL_ILLOPN: return "ILL_ILLOPN";
      case ILL_ILLADR: return "ILL_ILLADR";
      case ILL_ILLTRP: return "ILL_ILLTRP";
      case ILL_PRVOPC: return "ILL_PRVOPC";
      case ILL_PRVREG: return "ILL_PRVREG";
      case ILL_COPROC: return "ILL_COPROC";
      case ILL_BADSTK: return "ILL_BADSTK";
    }
  } else if (sig == SIGFPE) {
    switch (code) {
      case FPE_INTDIV: return "FPE_INTDIV";
      case FPE_INTOVF: return "FPE_INTOVF";
      case FPE_FLTDIV: return "FPE_FLTDIV";
      case FPE_FLTOVF: return "FPE_FLTOVF";
      case FPE_FLTUND: return "FPE_FLTUND";
      case FPE_FLTRES: return "FPE_FLTRES";
      case FPE_FLTINV: return "FPE_FLTINV";
      case FPE_FLTSUB: return "FPE_FLTSUB";
    }
  } else if (sig == SIGTRAP) {
    switch (code) {
      case TRAP_BRKPT: return "TRAP_BRKPT";
      case TRAP_TRACE: return "TRAP_TRACE";
    }
  } else if (sig == SIGSYS && code == 1) {
    return "SYS_SECCOMP";
  }
  return "code";
}

bool is_stack_overflow(const NativeFault& f) {
  if (f.signal != SIGSEGV || !f.context) return false;
  const auto rsp = static_cast<std::uint64_t>(f.context->uc_mcontext.gregs[REG_RSP]);
  // Both values are unsigned, so the smaller is subtracted from the larger to avoid wrapping. With
  // rsp at 0x7ffe00001000 and an access to 0x7ffe00000ff8 the distance is 8, an overflow; a null
  // access lies far away from the stack. on_fatal_signal sets the operand to 0 for signals the
  // kernel did not raise, so those do not count as overflows either.
  const std::uint64_t distance = f.operand > rsp ? f.operand - rsp : rsp - f.operand;
  return distance < 65536;
}

const char* exception_name(const NativeFault& f) {
  switch (f.signal) {
    // No signal has the number 0. on_terminate builds its fault for an uncaught exception without
    // setting a signal.
    case 0: return "C++ Exception";
    case SIGSEGV: return is_stack_overflow(f) ? "Stack Overflow" : "Segmentation Fault";
    case SIGBUS: return "Bus Error";
    case SIGILL: return "Illegal Instruction";
    case SIGFPE:
      // Only the codes with a plain-language name of their own are listed; the others share the
      // general one.
      switch (f.code) {
        case FPE_INTDIV: return "Integer Divide by Zero";
        case FPE_INTOVF: return "Integer Overflow";
        case FPE_FLTDIV: return "Float Divide by Zero";
        case FPE_FLTINV: return "Float Invalid Operation";
        default: return "Floating-Point Exception";
      }
    case SIGABRT: return "Abort";
    case SIGTRAP: return "Trace Trap";
    case SIGSYS: return "Bad System Call";
    default: return "Native Exception";
  }
}

}  // namespace tlib::except::detail
