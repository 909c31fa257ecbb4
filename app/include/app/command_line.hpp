// The program's argument list and the road it chooses. The system hands us argv already split.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

struct CommandLine {
  std::vector<std::string> args;  // index 0 is the program path; "--lang" and its value removed
  std::optional<std::string> language_option;
};

// Only the first "--lang" (any ASCII case) is taken out, with the argument after it as the
// language option; a later one stays in the list as an ordinary argument.
CommandLine take_language_option(std::vector<std::string> args);
CommandLine parse_command_line(int argc, char** argv);

enum class Road { Install, Uninstall, Headless, CrashBox, Window };

// Chosen by the second argument once the "--lang" pair is out.
Road choose_road(const std::vector<std::string>& args);

// "/auto" FORMAT FILE...: exactly "/auto" (case-sensitive) with at least one file.
bool is_auto_form(const std::vector<std::string>& args);

// The third argument, the headless road's output format; none when it is missing.
std::optional<std::string> headless_format(const std::vector<std::string>& args);

}  // namespace app
