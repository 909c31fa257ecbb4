#include "launch.hpp"

#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/registry.hpp"

extern char** environ;

namespace qx {

std::string parent_path(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash));
}

std::string module_folder() {
  Dl_info info{};
  static const int anchor = 0;
  if (dladdr(&anchor, &info) == 0 || !info.dli_fname) return {};
  std::error_code ec;
  const std::filesystem::path own = std::filesystem::absolute(info.dli_fname, ec);
  const std::string name = ec ? std::string(info.dli_fname) : own.lexically_normal().string();
  const std::size_t slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(0, slash);
}

namespace {

bool is_regular_file(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::string get_main_exe_path() {
  if (auto value = platform::registry::get_value(SHELL_EXT_KEY, EXE_PATH_VALUE); value && *value) {
    // A relative or stale value would start whatever it names from the host's folder.
    if (const std::string* text = (*value)->as_string();
        text && !text->empty() && text->front() == '/' && is_regular_file(*text))
      return *text;
  }
  return parent_path(parent_path(module_folder())) + "/" + std::string(MAIN_PROGRAM_NAME);
}

void launch_converter(std::string_view argument, const std::vector<std::string>& paths) {
  if (paths.empty()) return;
  const std::string program = get_main_exe_path();
  const std::string folder = parent_path(program);

  std::vector<std::string> args{program, "/auto", std::string(argument)};
  args.insert(args.end(), paths.begin(), paths.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  // Everything is prepared before the fork: the middle process only spawns and exits.
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return;
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // The host's descriptors are its own business, not the program's.
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);

  // A middle process that exits at once hands the program to init, so a long-lived host
  // never collects zombies and never waits for the conversion.
  const pid_t middle = fork();
  if (middle == 0) {
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, &attr, argv.data(), environ);
    _exit(rc == 0 ? 0 : 127);
  }
  if (middle > 0) {
    int status = 0;
    while (waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
  }
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
}

}  // namespace qx
