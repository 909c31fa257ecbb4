// The program hands its window roads to the module beside it, so that Qt and the libraries
// behind it are mapped only by a run that opens a window.
#include <dlfcn.h>

#include <string>

#include "app/app_main.hpp"
#include "app/std_streams.hpp"
#include "platform/fs_exe.hpp"

namespace app {

int run_window_module(int argc, char** argv) {
  using Entry = int (*)(int, char**);
  const auto dir = platform::executable_dir();
  if (!dir) {
    write_stderr_line("Quorvantix: the program's folder cannot be read, so the window cannot be opened");
    return 1;
  }
  // Always by full path: a bare name would search the library path for a file of that name.
  const std::string path = (*dir / WINDOW_MODULE_FILE).string();
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    write_stderr_line(std::string("Quorvantix: the window module cannot be loaded: ") + (why ? why : path));
    return 1;
  }
  const auto entry = reinterpret_cast<Entry>(dlsym(handle, WINDOW_MODULE_ENTRY));
  if (!entry) {
    write_stderr_line("Quorvantix: " + path + " has no " + WINDOW_MODULE_ENTRY);
    return 1;
  }
  // Never unloaded: the module's threads and exit handlers live until the process ends.
  return entry(argc, argv);
}

}  // namespace app
