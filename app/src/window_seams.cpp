#include "app/window_seams.hpp"

namespace app {

void open_prefs_window(QWidget* /*owner*/) {}

void refresh_shell_extension_at_startup() {}

void run_startup_notice(const StartupNoticeArgs& /*args*/) {}

}  // namespace app
