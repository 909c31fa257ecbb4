// Restart after a crash: the crashed process starts a fresh instance of the program, which
// waits for the old one to be gone before it goes on.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace tlib::except {

inline constexpr const char* RESTART_ON_CRASH_VAR = "TLIB_RESTART_ON_CRASH";
inline constexpr const char* SOFTWARE_RENDERER_VAR = "TARVOUI_SOFTWARE";
inline constexpr const char* RESTART_WAIT_VAR = "TLIB_RESTART_WAIT";
inline constexpr std::chrono::milliseconds RESTART_WAIT_TIMEOUT{5000};

struct RestartWait {
  bool variable_removed = false;
  std::optional<std::uint32_t> waited_for;  // the process id that was waited for
  bool predecessor_gone = false;            // it ended within the wait
};

// Start-up side: reads TLIB_RESTART_WAIT; a value of 1 to 11 characters is removed, and when
// all of them are digits, that process is waited for (at most `timeout`).
RestartWait wait_for_restart_predecessor(std::chrono::milliseconds timeout = RESTART_WAIT_TIMEOUT);

}  // namespace tlib::except
