// The whole life of the main program on its main thread.
#pragma once

#include <string>
#include <vector>

#include "app/command_line.hpp"

namespace app {

// The roads that need Qt: the window, the crash box, and "/uninst", which asks other windows to
// close over their instance sockets. The program itself is linked without them, so that a
// headless run never loads Qt; they live in the window module beside it.
struct WindowRoads {
  int (*window)(int argc, char** argv, const CommandLine& line, const std::string& locale_name);
  int (*crash_box)(int argc, char** argv, const std::vector<std::string>& args);
  int (*uninstall)();
};

// The result is the process's exit code: 0 on every road but the headless one, whose code
// tells whether everything converted. Without window roads, a road that needs them is handed,
// before anything else is set up, to the window module's own app_main with the same arguments.
int app_main(int argc, char** argv, const WindowRoads* window_roads);

// Loads the window module from the program's folder and runs its entry; 1 with the reason on
// standard error when it cannot be loaded.
int run_window_module(int argc, char** argv);

// The window module's file name and entry point.
inline constexpr const char* WINDOW_MODULE_FILE = "QuorvantixWindow.so";
inline constexpr const char* WINDOW_MODULE_ENTRY = "qv_window_main";

}  // namespace app
