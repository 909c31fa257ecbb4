#include "app/window_road.hpp"

#include <QApplication>
#include <QPalette>

#include <cstdlib>
#include <filesystem>

#include "app/auto_start.hpp"
#include "app/colour_themes.hpp"
#include "app/main_document.hpp"
#include "app/main_window.hpp"
#include "app/std_streams.hpp"
#include "app/window_seams.hpp"
#include "core/settings.hpp"
#include "core/translate.hpp"
#include "tarvoui_view/view.hpp"
#include "tlib/dialog/message_box.hpp"
#include "tlib/text.hpp"
#include "tlib/dialog/common.hpp"

namespace app {

namespace {

std::string default_save_folder() {
  const char* home = std::getenv("HOME");
  const std::filesystem::path desktop = home && *home ? std::filesystem::path(home) / "Desktop" : std::filesystem::path();
  return (desktop.empty() ? std::filesystem::path("/Quorvantix") : desktop / "Quorvantix").string();
}

bool set_in_environment(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

}  // namespace

MainState initial_main_state(const CommandLine& line) {
  const core::Settings settings = core::load_settings();
  MainState state;
  state.format = core::setting_str(settings, "format", "JPG");
  state.save_folder = core::setting_str(settings, "savepath", default_save_folder());
  state.theme = normalize_theme(core::setting_str(settings, "theme", std::string(SYSTEM_THEME)));
  if (auto auto_start = take_auto_form(line.args, state.list)) {
    state.auto_mode = true;
    state.format = std::move(auto_start->format);
  }
  return state;
}

int run_window_road(int argc, char** argv, const CommandLine& line, const std::string& locale_name) {
  const core::Settings settings = core::load_settings();
  const std::string language = core::setting_str(settings, "language", "system");
  std::optional<std::string_view> chosen;
  if (line.language_option)
    chosen = *line.language_option;
  else if (language != "system")
    chosen = language;
  core::set_language(core::pick_language(chosen, locale_name, "en"));
  const bool rtl = core::is_rtl();

  // Qt ends the process when it finds no display; the window road ends quietly with 0 instead.
  if (!set_in_environment("QT_QPA_PLATFORM") && !set_in_environment("DISPLAY") &&
      !set_in_environment("WAYLAND_DISPLAY")) {
    write_stderr_line("Quorvantix: no display to open the window on");
    return 0;
  }
  QApplication application(argc, argv);
  tarvoui_view::install_qt_services();
  tlib::dialog::set_right_to_left(rtl);

  MainState state = initial_main_state(line);
  const bool auto_mode = state.auto_mode;
  MainWindow window(std::move(state), rtl);
  if (!window.ready()) return 0;
  // Without the socket the window still works; only "/uninst" cannot reach it.
  if (auto failed = window.listen_for_instances()) write_stderr_line("Quorvantix: " + *failed);
  window.show();
  window.raise();
  window.activateWindow();

  refresh_shell_extension_at_startup();
  if (!auto_mode)
    run_startup_notice({line.language_option.value_or(locale_name), core::tr("쿼반틱스"), &window});
  application.exec();
  return 0;
}

}  // namespace app
