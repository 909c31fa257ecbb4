#include "tlib/except/install.hpp"

#define UNW_LOCAL_ONLY
#include <libunwind.h>
#include <pthread.h>

#include <atomic>
#include <future>
#include <memory>
#include <mutex>

#include "crash_state.hpp"
#include "tlib/except/crash_report.hpp"
#include "tlib/except/fatal_abort.hpp"
#include "tlib/except/module_table.hpp"
#include "tlib/except/report_sender.hpp"
#include "tlib/except/report_text.hpp"
#include "tlib/except/system_info.hpp"
#include "tlib/except/thread_start.hpp"

namespace tlib::except {

namespace {

std::once_flag g_install_once;
std::atomic<bool> g_installed{false};

void start_sender(const CrashConfig& config) {
  auto promise = std::make_shared<std::promise<int>>();
  std::future<int> handle = promise->get_future();
  auto thread = start_thread("tlib-except", [config, promise]() mutable {
    report_sender(config, std::move(*promise));
  });
  if (!thread) return;
  pthread_detach(*thread);
  if (handle.wait_for(SENDER_START_WAIT) == std::future_status::ready) {
    const int fd = handle.get();
    if (fd >= 0) detail::crash_state().sender_handle.store(fd);
  }
}

void start_log_thread(const CrashConfig& config) {
  if (config.max_log_reports == 0) return;
  auto thread = start_thread("tlib-except-log", [config] { log_report_thread(config); });
  if (!thread) return;
  detail::mark_log_thread_started();
  pthread_detach(*thread);
}

void install_body(CrashConfig config) {
  const SystemInfo& info = system_info(std::move(config));
  const CrashConfig& kept = info.config;
  refresh_module_table();
  detail::refresh_utc_offset();
  // A per-thread unwind cache takes no lock that another thread could hold at a crash.
  unw_set_caching_policy(unw_local_addr_space, UNW_CACHE_PER_THREAD);
  if (kept.crash_message_box) detail::prepare_crash_box(kept.crash_box_program.c_str());
  start_sender(kept);
  start_log_thread(kept);
  detail::install_failure_hook();
  detail::install_native_handlers();
  g_installed.store(true);
}

}  // namespace

std::expected<void, tlib::KindError> install(CrashConfig config) {
  if (g_installed.load() || !config.enabled) return {};
  if (project_name(config.app_name).empty()) {
    return std::unexpected(tlib::kind_error_from_strs(
        "config", "앱 이름에 영문자가 있어야 합니다(서버가 project 를 그 이름으로 찾습니다)."));
  }
  std::call_once(g_install_once, [&] { install_body(std::move(config)); });
  return {};
}

}  // namespace tlib::except
