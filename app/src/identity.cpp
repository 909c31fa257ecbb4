#include "app/identity.hpp"

#include <sys/utsname.h>

#include <chrono>

namespace app {

std::string user_agent() {
  utsname names{};
  std::string machine = "x86_64";
  if (uname(&names) == 0 && names.machine[0] != '\0') machine = names.machine;
  return "Mozilla/5.0 (X11; Linux " + machine + ")";
}

tlib::except::CrashConfig make_crash_config(std::string app_language, std::string program) {
  using std::chrono::seconds;
  tlib::except::CrashConfig config;
  config.app_name = APP_NAME;
  config.app_version = APP_VERSION;
  config.app_language = std::move(app_language);
  config.report_user_agent = user_agent();
  config.log_batch_interval = seconds(30);
  config.native_send_wait = seconds(6);
  config.upload_connect_timeout = seconds(5);
  config.upload_transfer_timeout = seconds(20);
  config.max_reports = 3;
  config.max_log_reports = 10;
  config.enabled = true;
  config.debug_build = false;
  config.scrub_user_names = true;
  config.crash_message_box = true;
  config.crash_box_program = std::move(program);
  return config;
}

}  // namespace app
