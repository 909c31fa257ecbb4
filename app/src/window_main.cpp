// Entry of the window module: the whole start-up again, this time with the roads that need Qt.
#include "app/app_main.hpp"
#include "app/crash_box.hpp"
#include "app/shell_extension.hpp"
#include "app/window_road.hpp"

extern "C" __attribute__((visibility("default"))) int qv_window_main(int argc, char** argv) {
  static const app::WindowRoads roads{app::run_window_road, app::run_crash_box, app::run_uninstall_road};
  return app::app_main(argc, argv, &roads);
}
