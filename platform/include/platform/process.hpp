// Child programs started from an argument vector (never through a shell), each in a process
// group of its own so that cancelling ends every process it started.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

struct ProcessOptions {
  std::filesystem::path working_dir;  // empty: the caller's
  // Set (or replaced) on top of the caller's environment.
  std::vector<std::pair<std::string, std::string>> env;
  std::chrono::milliseconds poll_interval{50};
};

struct ProcessResult {
  bool finished = false;       // started and ended on its own (not cancelled)
  std::uint32_t exit_code = 0;  // the exit status; 128 + signal number when a signal ended it
};

// Runs `program` (a path, not looked up) with `args` after argv[0], standard streams on
// /dev/null. Polls every poll_interval; when `cancel` returns true the whole process group is
// killed and reaped before returning {false, 0}. Processes the child left behind in its group
// are killed when it ends.
ProcessResult run_process(const std::filesystem::path& program, const std::vector<std::string>& args,
                          const ProcessOptions& options = {}, const std::function<bool()>& cancel = {});

// An executable regular file named `name` in a folder of PATH; none when there is none.
std::optional<std::filesystem::path> find_program_on_path(const std::string& name);
bool is_executable_file(const std::filesystem::path& path);

}  // namespace platform
