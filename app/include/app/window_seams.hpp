// Start-up steps of the window road that other parts of the program fill in. Each is called on
// the GUI thread; until its owner fills it, it does nothing.
#pragma once

#include <string>

class QWidget;

namespace app {

class MainWindow;

// The caption's settings button: opens (or raises) the preferences window owned by the main
// window, which is disabled while they are open.
void open_prefs_window(MainWindow& main);

// Every start of the window keeps the file-manager extension registered; called once per start,
// it may hand its work to a thread of its own and must not block the window.
void refresh_shell_extension_at_startup();

struct StartupNoticeArgs {
  std::string language;  // the "--lang" value when given, else the locale name
  std::string title;     // the translated product name
  QWidget* owner = nullptr;  // the main window: owner of any notice, receiver of a close request
};

// The start-up notice and update request; never called in the "/auto" mode.
void run_startup_notice(const StartupNoticeArgs& args);

}  // namespace app
