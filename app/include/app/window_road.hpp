// The window road: no arguments, or "/auto FORMAT FILE...", opens the main window.
#pragma once

#include <string>

#include "app/command_line.hpp"
#include "app/main_state.hpp"
#include "app/main_window.hpp"

namespace app {

// The window's starting state from the settings and the command line: the output format and
// save folder, and for "/auto" its format and its files, last path first.
MainState initial_main_state(const CommandLine& line);

// The page's style sheet and root "data-theme" for the theme setting; "system" follows the
// system's light or dark mode (QUORVANTIX_COLOR_SCHEME, then GTK_THEME, then Qt's palette).
MainLook main_look(const std::string& theme_setting);

// Runs the window until it closes; 0.
int run_window_road(int argc, char** argv, const CommandLine& line, const std::string& locale_name);

}  // namespace app
