#include "app/app_main.hpp"

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "app/command_line.hpp"
#include "app/headless.hpp"
#include "app/identity.hpp"
#include "app/shell_extension.hpp"
#include "app/std_streams.hpp"
#include "core/isolated_decode.hpp"
#include "tlib/except/install.hpp"
#include "tlib/except/restart.hpp"
#include "tlib/system_language.hpp"

namespace app {

namespace {

std::string own_program_path() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.string();
}

}  // namespace

int app_main(int argc, char** argv, const WindowRoads* window_roads) {
  // A decode child serves before anything else: the crash handler must not turn the abort it
  // exists to contain into a report and a restart.
  if (argc >= 2 && argv[1] == core::ISOLATED_DECODE_ROAD) {
    const std::vector<std::string> rest(argv + 2, argv + argc);
    return core::serve_isolated_decode(rest);
  }
  // A reader that goes away must not kill us mid-run: a lost line is all it costs.
  signal(SIGPIPE, SIG_IGN);
  if (const std::string self = own_program_path(); !self.empty()) core::set_isolated_decoder_program(self);

  const CommandLine line = parse_command_line(argc, argv);
  const Road road = choose_road(line.args);
  if (!window_roads && (road == Road::Window || road == Road::CrashBox || road == Road::Uninstall))
    return run_window_module(argc, argv);
  // The crash box runs for a process that has failed: it installs no handler of its own, so a
  // failure of the box cannot start another box.
  if (road == Road::CrashBox) return window_roads->crash_box(argc, argv, line.args);
  const std::string locale_name = tlib::lang::system_locale_name();
  (void)tlib::except::wait_for_restart_predecessor();
  // Start-up goes on whether or not the handler could be installed.
  (void)tlib::except::install(make_crash_config(line.language_option.value_or(locale_name), own_program_path()));

  switch (road) {
    case Road::Install:
      return run_install_road();
    case Road::Uninstall:
      return window_roads->uninstall();
    case Road::Headless:
      return run_headless(headless_format(line.args));
    case Road::CrashBox:
      break;  // taken above
    case Road::Window:
      break;
  }
  return window_roads->window(argc, argv, line, locale_name);
}

}  // namespace app
