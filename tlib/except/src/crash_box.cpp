// The crash message box comes from a helper process (our own program in its crash-box mode):
// nothing that draws runs inside the failing process.
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "crash_state.hpp"
#include "platform/fs_temp.hpp"
#include "tlib/except/crash_config.hpp"

extern char** environ;

namespace tlib::except::detail {

pid_t spawn_signal_safe(const char* path, char* const* argv, char* const* envp);

namespace {
std::string g_program;      // set once at install, never changed afterwards
std::string g_report_path;
std::string g_mode = CRASH_BOX_MODE;
char* g_box_argv[4] = {};
}  // namespace

void prepare_crash_box(const char* program) {
  if (!program || !*program) return;
  auto root = platform::user_temp_root();
  if (!root) return;
  g_program = program;
  g_report_path = (*root / ("crash-" + std::to_string(getpid()) + ".txt")).string();
  g_box_argv[0] = g_program.data();
  g_box_argv[1] = g_mode.data();
  g_box_argv[2] = g_report_path.data();
  g_box_argv[3] = nullptr;
}

const char* crash_box_report_path() { return g_box_argv[0] ? g_report_path.c_str() : nullptr; }

void show_crash_box_signal_safe() {
  if (!g_box_argv[0]) return;
  const pid_t pid = spawn_signal_safe(g_box_argv[0], g_box_argv, environ);
  if (pid <= 0) return;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace tlib::except::detail
