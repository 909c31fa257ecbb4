// Names of the fatal signals and their codes as the native report writes them.
#pragma once

#include "crash_state.hpp"

namespace tlib::except::detail {

const char* signal_name(int sig);
const char* code_name(int sig, int code);
// A SIGSEGV within 64 KiB of the stack pointer: a push, a call or a probe into the guard.
bool is_stack_overflow(const NativeFault& fault);
// The head line's name of the fault, e.g. "Segmentation Fault", "Integer Divide by Zero".
const char* exception_name(const NativeFault& fault);

}  // namespace tlib::except::detail
