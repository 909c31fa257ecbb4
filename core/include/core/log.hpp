#pragma once

#include <functional>
#include <string_view>

namespace core {

// The engine reports nothing to the user; the few things worth a log line (a settings file that
// is kept from being overwritten) go through this sink. Default: standard error, "core: " prefix.
using LogSink = std::function<void(std::string_view)>;
void set_log_sink(LogSink sink);
void log_line(std::string_view line);

}  // namespace core
