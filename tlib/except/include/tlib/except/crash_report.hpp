// Reports of failures the program survives long enough to describe ("panic", "handled",
// "log"), and the queue that hands them to the report sender.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tlib/except/crash_config.hpp"

namespace tlib::except {

using CrashReport = std::string;

inline constexpr std::chrono::seconds QUEUE_WAIT{6};
inline constexpr std::uint64_t LOG_BATCH_MAX_BYTES = 40960;

CrashReport build_report(std::string_view kind, std::string_view message, std::string_view location,
                         std::string_view stack, std::uint32_t thread_id);

// Gives the report to the sender and waits (at most QUEUE_WAIT) until it has been tried.
// Without a running sender the report is dropped at once.
void queue_report(CrashReport report);

// A failure the program contained: a "handled" report while max_reports allows.
void report_handled(std::string_view message);

// The stack of the calling thread as report lines, `skip` frames left out, at most 48 lines.
std::string capture_stack_text(int skip);

struct LogEntry {
  std::string name;
  std::string message;
  std::uint32_t repeat = 1;
};

// Adds an entry to the batch the log-report thread sends; the same name and message right
// after each other count as a repeat. Entries past the batch's byte limit are counted as
// dropped; after max_log_reports batches nothing more is kept.
void add_log_entry(std::string_view name, std::string_view message);

// The text of a log report (before scrubbing and truncation).
std::string build_log_report(const std::vector<LogEntry>& entries, std::uint64_t dropped);

// Body of the thread "tlib-except-log".
[[noreturn]] void log_report_thread(CrashConfig config);

namespace detail {
// Taken by the sender: the first queued report, or false when the queue is empty.
bool take_queued_report(CrashReport& out);
void mark_report_processed();
// Set by install() once the log thread's handle is stored.
void mark_log_thread_started();
// Called by the sender on its own thread.
void mark_sender_thread();
}  // namespace detail

}  // namespace tlib::except
