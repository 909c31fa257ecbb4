#include "status/error.hpp"

#include <cstdarg>
#include <cstdio>

#include "tarvoui/tarvoui.h"

namespace tui {
namespace {
thread_local char g_last_error[ERROR_BUFFER_SIZE];
}

void set_error(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(g_last_error, sizeof g_last_error, format, args);
  va_end(args);
}

const char* last_error() { return g_last_error; }

}  // namespace tui
