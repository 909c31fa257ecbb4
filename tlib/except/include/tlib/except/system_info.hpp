// The description of the program and the machine that begins every crash report, gathered
// once at install time so that the crash paths only copy finished texts.
#pragma once

#include <cstdint>
#include <string>

#include "tlib/except/crash_config.hpp"

namespace tlib::except {

struct SystemInfo {
  CrashConfig config;
  std::string head_text;       // "executable" .. "exception message : " (no line break)
  std::string system_text;     // "\r\n\r\n" then "operating system" .. "report format"
  std::string callstack_text;  // "\r\ncallstack:\r\n" and the pseudo frame line
  std::string message_box_title;
  std::uint64_t start_tick = 0;  // monotonic milliseconds
  std::uint32_t main_thread_id = 0;
};

// Builds the texts from `config` (pure apart from reading the machine's facts).
SystemInfo make_system_info(CrashConfig config);

// The process-wide record; null until install() has built it.
const SystemInfo* system_info();
// Builds the process-wide record once; later calls drop their config. Used by install().
const SystemInfo& system_info(CrashConfig config);

// Monotonic milliseconds, the clock of "up time".
std::uint64_t tick_ms();
// The kernel's id of the calling thread.
std::uint32_t current_thread_id();

}  // namespace tlib::except
