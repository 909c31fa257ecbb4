// Bringing the main program to the front, or starting it.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>

namespace service {

// A start is not repeated within this time: a double click starts one program.
inline constexpr std::chrono::milliseconds MAIN_START_GUARD{3000};

// "Quorvantix" in this program's own folder; none when the folder cannot be told.
std::optional<std::filesystem::path> main_program_path();

class MainProgramLauncher {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  // Asks a running main program to come to the front; true when one took the message.
  using Activate = std::function<bool()>;
  // Starts the main program; its outcome is not reported to the user.
  using Start = std::function<void()>;

  MainProgramLauncher(Clock clock, Activate activate, Start start)
      : clock_(std::move(clock)), activate_(std::move(activate)), start_(std::move(start)) {}

  // The real clock, the main program's instance socket and a detached start of `program`.
  static MainProgramLauncher for_program(std::filesystem::path program);

  void activate_main_program();

 private:
  Clock clock_;
  Activate activate_;
  Start start_;
  std::optional<std::chrono::steady_clock::time_point> last_start_;
};

}  // namespace service
