// The crash message box comes from a helper process (our own program in its crash-box mode):
// nothing that draws runs inside the failing process.
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cerrno>
#include <cstring>
#include <string>

#include "crash_state.hpp"
#include "platform/fs_temp.hpp"
#include "tlib/except/crash_config.hpp"

extern char** environ;

namespace tlib::except::detail {

pid_t spawn_signal_safe(const char* path, char* const* argv, char* const* envp);

namespace {
// Plain storage, set once at install: the crash path may run during static destruction.
char g_program[PATH_MAX];
char g_report_path[PATH_MAX];
char g_mode[16];
char* g_box_argv[4] = {};

bool copy_text(char* to, std::size_t size, const std::string& from) {
  if (from.size() + 1 > size) return false;
  std::memcpy(to, from.c_str(), from.size() + 1);
  return true;
}
}  // namespace

void prepare_crash_box(const char* program) {
  if (!program || !*program) return;
  auto root = platform::user_temp_root();
  if (!root) return;
  const std::string path = (*root / ("crash-" + std::to_string(getpid()) + ".txt")).string();
  if (!copy_text(g_program, sizeof g_program, program) || !copy_text(g_report_path, sizeof g_report_path, path) ||
      !copy_text(g_mode, sizeof g_mode, CRASH_BOX_MODE)) {
    return;
  }
  g_box_argv[0] = g_program;
  g_box_argv[1] = g_mode;
  g_box_argv[2] = g_report_path;
  g_box_argv[3] = nullptr;
}

const char* crash_box_report_path() { return g_box_argv[0] ? g_report_path : nullptr; }

void show_crash_box_signal_safe() {
  if (!g_box_argv[0]) return;
  const pid_t pid = spawn_signal_safe(g_box_argv[0], g_box_argv, environ);
  if (pid > 0) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  // The box was the file's last reader: the uploads work from memory and are over by now.
  unlink(g_report_path);
}

}  // namespace tlib::except::detail
