// The "/auto" FORMAT FILE... start: the window opens with these files listed and that output
// format, and closes by itself once the user's run ends.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/input_list.hpp"

namespace app {

struct AutoStart {
  std::string format;  // as given; it becomes the window's output format
};

// On the "/auto" form, adds the files from the last argument back to the fourth to the list as
// top-level paths (files, or folders with their contents), so the list holds them in reverse
// command-line order, and returns the format. None on any other command line: a normal window.
std::optional<AutoStart> take_auto_form(const std::vector<std::string>& args, core::InputList& list);

}  // namespace app
