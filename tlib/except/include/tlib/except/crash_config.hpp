// Configuration of the crash handler, handed by value to install().
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace tlib::except {

using Duration = std::chrono::nanoseconds;

struct CrashConfig {
  std::string app_name;
  std::string app_version;
  std::string app_language;
  std::string report_user_agent;
  Duration log_batch_interval = std::chrono::seconds(30);
  Duration native_send_wait = std::chrono::seconds(6);
  Duration upload_connect_timeout = std::chrono::seconds(5);
  Duration upload_transfer_timeout = std::chrono::seconds(20);
  std::uint64_t max_reports = 3;
  std::uint64_t max_log_reports = 10;
  bool enabled = true;
  bool debug_build = false;
  bool scrub_user_names = true;
  bool crash_message_box = true;
  // Where reports go: report_endpoint(host) of the report host setting. No default: with
  // none configured nothing is uploaded and queued reports are dropped.
  std::string report_url;
  // The program started to show the crash message box: `crash_box_program CRASH_BOX_MODE
  // REPORT_PATH`. Empty: no box is shown.
  std::string crash_box_program;
};

// The mode argument that makes our own program show the crash message box.
inline constexpr const char* CRASH_BOX_MODE = "/crashbox";

}  // namespace tlib::except
