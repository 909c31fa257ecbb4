/*
 * Hands each log line to a sink the program can set, or to stderr when none is set.
 */
#include "core/log.hpp"

#include <cstdio>
#include <mutex>
#include <string>

namespace core {

namespace {
std::mutex sink_mutex;
// Call with sink_mutex held. The local static is built on first use, so logging works even during
// static initialisation.
LogSink& sink() {
  static LogSink s;
  return s;
}
}  // namespace

void set_log_sink(LogSink s) {
  std::lock_guard lock(sink_mutex);
  sink() = std::move(s);
}

void log_line(std::string_view line) {
  // Held while the sink runs, so lines never overlap. A sink must not log or set a sink itself:
  // the mutex is not recursive.
  std::lock_guard lock(sink_mutex);
  if (sink()) {
    sink()(line);
    return;
  }
  std::string text = "core: ";
  text += line;
  text += '\n';
  std::fwrite(text.data(), 1, text.size(), stderr);
}

}  // namespace core
