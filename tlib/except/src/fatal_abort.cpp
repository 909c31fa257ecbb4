#include "tlib/except/fatal_abort.hpp"

#include <atomic>
#include <cstdio>
#include <fstream>

#include "crash_state.hpp"
#include "tlib/except/crash_report.hpp"
#include "tlib/except/system_info.hpp"

namespace tlib::except {

namespace {

std::atomic<FailureHook> g_hook{default_failure_hook};
std::atomic<FailureHook> g_previous_hook{nullptr};

thread_local bool t_in_guarded_region = false;
thread_local std::optional<std::string> t_guarded_failure_location;

// Never inlined, like the entry points below and capture_stack_text: a panic report drops a
// fixed number of frames, which must not depend on what an optimised build folds together.
[[noreturn, gnu::noinline]] void run_fatal_abort(std::optional<std::string> text, std::source_location location) {
  FatalAbortInfo info{text ? &*text : nullptr, location};
  if (FailureHook hook = g_hook.load()) hook(info);
  throw FatalAbort(std::move(text), location);
}

// The crash box for a reported abort: the report goes into the box's file first.
void show_abort_box(const std::string& report) {
  const char* path = detail::crash_box_report_path();
  if (!path) return;
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << report;
  }
  detail::show_crash_box_signal_safe();
}

[[gnu::noinline]] void failure_hook(const FatalAbortInfo& info) {
  if (t_in_guarded_region) {
    t_guarded_failure_location = format_location(info.location);
  } else if (const SystemInfo* sys = system_info()) {
    if (detail::crash_state().report_counter.fetch_add(1) < sys->config.max_reports) {
      const std::string message = "panic: " + (info.text ? *info.text : std::string("(unknown payload)"));
      CrashReport report = build_report("panic", message, format_location(info.location), capture_stack_text(2),
                                        current_thread_id());
      const bool box = sys->config.crash_message_box;
      std::string copy = box ? report : std::string();
      queue_report(std::move(report));
      if (box) show_abort_box(copy);
    }
  }
  if (FailureHook previous = g_previous_hook.load()) previous(info);
}

}  // namespace

[[gnu::noinline]] void fatal_abort(std::string_view message, std::source_location location) {
  run_fatal_abort(std::string(message), location);
}

[[gnu::noinline]] void fatal_abort_opaque(std::source_location location) { run_fatal_abort(std::nullopt, location); }

FailureHook set_failure_hook(FailureHook hook) { return g_hook.exchange(hook); }

void default_failure_hook(const FatalAbortInfo& info) {
  const std::string where = format_location(info.location);
  std::fprintf(stderr, "fatal abort at %s: %s\n", where.c_str(), info.text ? info.text->c_str() : "(unknown payload)");
}

bool in_guarded_region() { return t_in_guarded_region; }
void set_in_guarded_region(bool on) { t_in_guarded_region = on; }
const std::optional<std::string>& guarded_failure_location() { return t_guarded_failure_location; }

std::string format_location(const std::source_location& location) {
  return std::string(location.file_name()) + ":" + std::to_string(location.line()) + ":" +
         std::to_string(location.column());
}

std::string panic_message(const FatalAbort& abort) {
  return abort.text() ? *abort.text() : std::string("(unknown payload)");
}

std::string panic_message(std::exception_ptr payload) {
  try {
    if (payload) std::rethrow_exception(payload);
  } catch (const FatalAbort& a) {
    return panic_message(a);
  } catch (const std::string& s) {
    return s;
  } catch (const char* s) {
    return s ? s : "(unknown payload)";
  } catch (...) {
  }
  return "(unknown payload)";
}

namespace detail {

void install_failure_hook() {
  // The hook in place keeps running after ours.
  g_previous_hook.store(g_hook.exchange(failure_hook));
}

}  // namespace detail

}  // namespace tlib::except
