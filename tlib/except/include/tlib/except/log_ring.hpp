// The log ring: the last short lines the program wrote about what it was doing, shown under
// "notes:" in crash reports; and the scrubbing of the user's name out of report texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tlib::except {

inline constexpr std::size_t LOG_RING_SLOTS = 32;
inline constexpr std::size_t LOG_LINE_MAX_BYTES = 160;

// Stores one line; never blocks, allocates or calls the system, so any thread (and a signal
// handler) may call it. A line whose slot is held at that moment is dropped.
void log_line(const char* text, std::size_t length);
inline void log_line(std::string_view text) { log_line(text.data(), text.size()); }

// Visits the stored lines, oldest first, each copied out of its slot before `visit` runs.
// Async-signal-safe as long as `visit` is.
using LogLineVisitor = void (*)(void* context, const char* text, std::size_t length);
void read_log_ring(LogLineVisitor visit, void* context);

// The stored lines, oldest first, with invalid UTF-8 replaced by U+FFFD.
std::vector<std::string> log_ring_lines();

// Removes the user's home folder and name from a report text (see the .cpp for the forms).
std::string scrub_user_name(std::string_view text);

}  // namespace tlib::except
