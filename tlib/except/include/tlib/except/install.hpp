// The crash handler's entry point, called once by the program's start-up on its main thread.
#pragma once

#include <chrono>
#include <expected>

#include "tlib/except/crash_config.hpp"
#include "tlib/kind_error.hpp"

namespace tlib::except {

inline constexpr std::chrono::seconds SENDER_START_WAIT{5};

// Installs everything: system header, module table, sender and log threads, failure hook,
// signal and terminate handlers. A second call, or one with `enabled` off, changes nothing.
// Error "config" when the application name has no ASCII letter.
std::expected<void, tlib::KindError> install(CrashConfig config);

}  // namespace tlib::except
