// The window road: no arguments, or "/auto FORMAT FILE...", opens the main window.
#pragma once

#include <string>

#include "app/command_line.hpp"
#include "app/main_state.hpp"
#include "app/main_window.hpp"

namespace app {

// The window's starting state from the settings and the command line: the output format and
// save folder, the theme, and for "/auto" its format and its files, last path first.
MainState initial_main_state(const CommandLine& line);

// Runs the window until it closes; 0.
int run_window_road(int argc, char** argv, const CommandLine& line, const std::string& locale_name);

}  // namespace app
