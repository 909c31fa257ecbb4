// Shared by the binding sources: status to result, and the end for programming errors.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "bindings/tarvoui.hpp"

namespace ui {

inline UiResult<> status_result(std::int32_t status) {
  if (status == TUI_OK) return {};
  return std::unexpected(ui_error_from_status(status));
}

[[noreturn]] inline void fatal_programming_error(const char* what) {
  std::fprintf(stderr, "tarvoui: %s\n", what);
  std::abort();
}

}  // namespace ui
