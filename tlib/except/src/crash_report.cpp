#include "tlib/except/crash_report.hpp"

#define UNW_LOCAL_ONLY
#include <libunwind.h>
#include <time.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "crash_state.hpp"
#include "platform/utf8.hpp"
#include "tlib/except/log_ring.hpp"
#include "tlib/except/module_table.hpp"
#include "tlib/except/report_sender.hpp"
#include "tlib/except/report_text.hpp"
#include "tlib/except/system_info.hpp"
#include "tlib/except/thread_start.hpp"

namespace tlib::except {

namespace {

struct ReportQueue {
  std::mutex lock;
  std::deque<CrashReport> reports;
  std::uint64_t queued_total = 0;
  std::atomic<std::uint64_t> processed_total{0};
};

ReportQueue& report_queue() {
  static ReportQueue* queue = new ReportQueue;  // never freed: the sender may outlive main
  return *queue;
}

struct LogBatch {
  std::mutex lock;
  std::condition_variable wake;
  std::vector<LogEntry> entries;
  std::optional<std::chrono::steady_clock::time_point> oldest;
  std::uint64_t bytes = 0;
  std::uint64_t dropped = 0;
  bool stop = false;
};

LogBatch& log_batch() {
  static LogBatch* batch = new LogBatch;
  return *batch;
}

std::atomic<bool> g_log_thread_started{false};
thread_local bool t_is_sender = false;

std::string hex(std::uint64_t value, int digits, bool lower = false) {
  static const char* upper_digits = "0123456789ABCDEF";
  static const char* lower_digits = "0123456789abcdef";
  const char* alphabet = lower ? lower_digits : upper_digits;
  std::string out;
  do {
    out.insert(out.begin(), alphabet[value & 0xF]);
    value >>= 4;
  } while (value != 0);
  if (static_cast<int>(out.size()) < digits) out.insert(0, static_cast<std::size_t>(digits) - out.size(), '0');
  return out;
}

std::string uniform_line_breaks(std::string_view text) {
  std::string lf;
  lf.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      lf.push_back('\n');
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      lf.push_back(text[i]);
    }
  }
  std::string out;
  out.reserve(lf.size() + lf.size() / 16);
  for (char c : lf) {
    if (c == '\n') out.push_back('\r');
    out.push_back(c);
  }
  return out;
}

std::string date_and_up_time_lines(const SystemInfo& info) {
  const std::uint64_t now = tick_ms();
  return "date/time         : " + format_local_time() + "\r\nup time           : " +
         format_up_time(now > info.start_tick ? now - info.start_tick : 0) + "\r\n";
}

}  // namespace

[[gnu::noinline]] std::string capture_stack_text(int skip) {
  void* frames[64];
  const int n = unw_backtrace(frames, 48 + skip);
  std::string out;
  for (int i = skip; i < n && i - skip < 48; ++i) {
    const auto address = reinterpret_cast<std::uint64_t>(frames[i]);
    out += hex(address, 16);
    ModuleEntry m;
    if (find_module(address, m)) {
      out += " +" + hex(address - m.bias, 8) + " " + m.name + "\r\n";
    } else {
      out += " +???????? (unknown module)\r\n";
    }
  }
  return out;
}

CrashReport build_report(std::string_view kind, std::string_view message, std::string_view location,
                         std::string_view stack, std::uint32_t thread_id) {
  const SystemInfo& info = *system_info();
  std::string head;
  head.reserve(1024);
  head += platform::utf8_lossy(info.head_text);
  head += one_line(message);
  head += platform::utf8_lossy(info.system_text);
  head += date_and_up_time_lines(info);
  head += "thread id         : " + std::to_string(thread_id);
  if (thread_id == current_thread_id()) {
    const std::string name = current_thread_name();
    if (!name.empty()) head += " (" + name + ")";
  }
  head += "\r\nexception type    : " + std::string(kind) + "\r\n";
  if (!location.empty()) head += "fault location    : " + std::string(location) + "\r\n";

  std::string stack_part = platform::utf8_lossy(info.callstack_text);
  stack_part += thread_id == info.main_thread_id ? "main thread" : "thread";
  stack_part += " ($" + hex(thread_id, 4, true) + "):\r\n";
  if (!stack.empty()) stack_part += uniform_line_breaks(stack);

  std::vector<std::string> notes;
  for (const std::string& l : log_ring_lines()) notes.push_back(one_line(l));
  const ModuleTotals totals = module_table_totals();
  if (totals.truncated) notes.push_back("tlib: module table full (" + std::to_string(totals.total) + " loaded, list truncated)");
  if (const std::uint64_t missed = module_table_missed_updates()) {
    notes.push_back("tlib: module table update missed (" + std::to_string(missed) + ")");
  }
  std::string notes_part;
  if (!notes.empty()) {
    notes_part = "\r\nnotes:\r\n";
    for (const std::string& n : notes) notes_part += n + "\r\n";
  }

  std::string modules_part;
  for (const ModuleEntry& m : module_table_entries()) {
    if (modules_part.empty()) modules_part = "\r\nmodules:\r\n";
    modules_part += hex(m.base, 16) + "  " + platform::utf8_lossy(m.name) + "\r\n";
  }

  std::string text;
  const std::size_t mark = TRUNCATION_MARK.size();
  if (head.size() + stack_part.size() + notes_part.size() + modules_part.size() <= REPORT_MAX_BYTES) {
    text = head + stack_part + notes_part + modules_part;
  } else if (head.size() + stack_part.size() + modules_part.size() + mark <= REPORT_MAX_BYTES) {
    text = head + stack_part + modules_part + std::string(TRUNCATION_MARK);
  } else if (head.size() + stack_part.size() + mark <= REPORT_MAX_BYTES) {
    text = head + stack_part + std::string(TRUNCATION_MARK);
  } else {
    const std::size_t room = REPORT_MAX_BYTES > head.size() + mark ? REPORT_MAX_BYTES - head.size() - mark : 0;
    text = head + stack_part.substr(0, utf8_prefix_length(stack_part, room)) + std::string(TRUNCATION_MARK);
  }
  if (info.config.scrub_user_names) text = scrub_user_name(text);
  truncate_report(text);
  return text;
}

void queue_report(CrashReport report) {
  detail::CrashState& state = detail::crash_state();
  if (state.sender_handle.load() < 0) return;
  ReportQueue& q = report_queue();
  std::uint64_t ticket;
  {
    std::lock_guard lock(q.lock);
    q.reports.push_back(std::move(report));
    ticket = ++q.queued_total;
  }
  detail::wake_sender();
  // The sender itself (a fatal abort inside an upload) cannot wait for its own queue.
  if (t_is_sender) return;
  const auto deadline = std::chrono::steady_clock::now() + QUEUE_WAIT;
  while (q.processed_total.load() < ticket && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void report_handled(std::string_view message) {
  const SystemInfo* info = system_info();
  if (!info) return;
  if (detail::crash_state().report_counter.fetch_add(1) >= info->config.max_reports) return;
  queue_report(build_report("handled", message, {}, {}, current_thread_id()));
}

void add_log_entry(std::string_view name, std::string_view message) {
  LogBatch& b = log_batch();
  std::lock_guard lock(b.lock);
  if (b.stop) return;
  if (!b.entries.empty() && b.entries.back().name == name && b.entries.back().message == message) {
    ++b.entries.back().repeat;
    return;
  }
  const std::uint64_t size = name.size() + message.size() + 4;
  if (b.bytes + size > LOG_BATCH_MAX_BYTES && !b.entries.empty()) {
    ++b.dropped;
    return;
  }
  b.entries.push_back({std::string(name), std::string(message), 1});
  b.bytes += size;
  if (!b.oldest) b.oldest = std::chrono::steady_clock::now();
  b.wake.notify_one();
}

std::string build_log_report(const std::vector<LogEntry>& entries, std::uint64_t dropped) {
  const SystemInfo& info = *system_info();
  std::string text;
  text.reserve(43008);
  text += info.head_text;
  if (!entries.empty()) text += entries.front().message;
  text += info.system_text;
  text += date_and_up_time_lines(info);
  text += "exception type    : log\r\n";
  text += info.callstack_text;
  text += "\r\nlog:\r\n";
  for (const LogEntry& e : entries) {
    text += e.name + "  " + e.message;
    if (e.repeat >= 2) text += " (x" + std::to_string(e.repeat) + ")";
    text += "\r\n";
  }
  if (dropped != 0) text += "tlib: log lines dropped (" + std::to_string(dropped) + ")\r\n";
  return text;
}

void log_report_thread(CrashConfig config) {
  while (!g_log_thread_started.load()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  LogBatch& b = log_batch();
  std::uint64_t sent = 0;
  while (true) {
    std::vector<LogEntry> entries;
    std::uint64_t dropped = 0;
    {
      std::unique_lock lock(b.lock);
      b.wake.wait_for(lock, std::chrono::seconds(1));
      if (b.entries.empty()) continue;
      const bool young = b.oldest && std::chrono::steady_clock::now() - *b.oldest < config.log_batch_interval;
      if ((young || !b.oldest) && b.bytes < LOG_BATCH_MAX_BYTES) continue;
      entries.swap(b.entries);
      dropped = b.dropped;
      b.oldest.reset();
      b.bytes = 0;
      b.dropped = 0;
    }
    if (system_info()) {
      std::string text = build_log_report(entries, dropped);
      if (config.scrub_user_names) text = scrub_user_name(text);
      truncate_report(text);
      try {
        (void)send_report(config, text);
      } catch (...) {
        // An upload failure never ends the thread.
      }
    }
    if (++sent >= config.max_log_reports) {
      std::lock_guard lock(b.lock);
      b.stop = true;
      b.entries.clear();
      b.oldest.reset();
      b.bytes = 0;
      b.dropped = 0;
    }
  }
}

namespace detail {

bool take_queued_report(CrashReport& out) {
  ReportQueue& q = report_queue();
  std::lock_guard lock(q.lock);
  if (q.reports.empty()) return false;
  out = std::move(q.reports.front());
  q.reports.pop_front();
  return true;
}

void mark_report_processed() { report_queue().processed_total.fetch_add(1); }

void mark_log_thread_started() { g_log_thread_started.store(true); }

void mark_sender_thread() { t_is_sender = true; }

}  // namespace detail

}  // namespace tlib::except
