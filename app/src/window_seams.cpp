#include "app/window_seams.hpp"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include "app/main_window.hpp"
#include "app/prefs_window.hpp"
#include "app/startup_notice.hpp"

namespace app {

namespace {

// The start-up threads of this run, joined when the event loop ends: none outlives the window
// into the program's exit.
StartupTasks& startup_tasks() {
  static StartupTasks* tasks = [] {
    auto* t = new StartupTasks();
    if (auto* app = QCoreApplication::instance()) QObject::connect(app, &QCoreApplication::aboutToQuit, [t] { t->finish(); });
    return t;
  }();
  return *tasks;
}

}  // namespace

void open_prefs_window(MainWindow& main) { open_preferences(&main, main.prefs_hooks()); }

void refresh_shell_extension_at_startup() { startup_tasks().start_extension_refresh(); }

void run_startup_notice(const StartupNoticeArgs& args) {
  const auto url = configured_init_url();
  if (!url) return;  // no endpoint configured: no request at all
  InitRequestArgs request;
  request.language = args.language;
  request.title = args.title;
  request.owner = args.owner;
  // Taking the update closes the window as a close request would.
  request.notify = [owner = QPointer<QWidget>(args.owner)](bool accepted) {
    if (accepted && owner)
      QMetaObject::invokeMethod(owner.data(), [owner] { if (owner) owner->close(); }, Qt::QueuedConnection);
  };
  startup_tasks().start_init_request(init_query(*url, args.language), std::move(request));
}

}  // namespace app
