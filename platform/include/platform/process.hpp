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

#include "platform/result.hpp"

namespace platform {

struct ProcessOptions {
  std::filesystem::path working_dir;  // empty: the caller's
  // Set (or replaced) on top of the caller's environment.
  std::vector<std::pair<std::string, std::string>> env;
  std::chrono::milliseconds poll_interval{50};
  // After this long the group is killed and the run fails with std::errc::timed_out; 0: none.
  std::chrono::milliseconds deadline{0};
  // Standard output kept up to this many bytes (more kills the group and fails with
  // std::errc::file_too_large); 0: standard output goes to the null device.
  std::uint64_t capture_stdout_max = 0;
  // Address-space limit of the child in bytes (RLIMIT_AS); 0: none.
  std::uint64_t memory_limit = 0;
};

struct ProcessExit {
  std::uint32_t exit_code = 0;  // the exit status; 128 + signal number when a signal ended it
  std::vector<std::uint8_t> stdout_bytes;  // only with capture_stdout_max
  std::string last_stderr_line;  // the last non-empty line the child wrote to standard error
  bool ok() const { return exit_code == 0; }
};

// Runs `program` (a path, not looked up) with `args` after argv[0], standard input on the null
// device. The child dies with us (a kill signal when our thread that started it ends, checked
// once more after the fork in case we are already gone). Polls every poll_interval; when `cancel`
// returns true the whole process group is killed and reaped and the result is an error with
// std::errc::operation_canceled. Processes the child left behind in its group are killed when
// it ends. A program that cannot be started is an error with its errno.
Result<ProcessExit> run_process(const std::filesystem::path& program, const std::vector<std::string>& args,
                                const ProcessOptions& options = {}, const std::function<bool()>& cancel = {});

// An executable regular file named `name` in a folder of PATH; none when there is none.
std::optional<std::filesystem::path> find_program_on_path(const std::string& name);
bool is_executable_file(const std::filesystem::path& path);

}  // namespace platform
