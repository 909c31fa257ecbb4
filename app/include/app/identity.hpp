// Who the program says it is to the crash handler.
#pragma once

#include <string>
#include <string_view>

#include "tlib/except/crash_config.hpp"

namespace app {

inline constexpr std::string_view APP_NAME = "Quorvantix";
inline constexpr std::string_view APP_VERSION = "2.2.0";

// "Mozilla/5.0 (X11; Linux x86_64)", naming the machine we actually run on.
std::string user_agent();

// `app_language`: the "--lang" value when given, else the raw locale name.
// `program`: this executable, started in its crash-box mode to show the crash message.
tlib::except::CrashConfig make_crash_config(std::string app_language, std::string program);

}  // namespace app
