// The tray program's switches. Every argument after the program name is compared ignoring
// ASCII case; words that are not switches (among them "/start" of the autostart entry) are
// ignored.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace service {

struct CommandLine {
  bool install = false;     // "/inst": write the autostart entry
  bool uninstall = false;   // "/uninst": remove the autostart switch and entry
  bool open = false;        // "/open": bring the main program to the front or start it
  bool query = false;       // "/query": the autostart switch as the exit code
  std::optional<bool> autostart;  // "/autostart on|off"
  bool lang_given = false;  // "--lang" was on the command line
  std::optional<std::string> lang_tag;  // the word after the first "--lang"
};

// `args` without the program name.
CommandLine parse_command_line(const std::vector<std::string>& args);

}  // namespace service
