// The main program's "/crashbox" mode: the crash handler starts it with the path of the report
// it has just written, so that nothing draws inside the failing process.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace app {

// The report's first lines, its head up to the first empty line (the exception message is its
// last line), with line breaks as LF; at most a few lines of bounded length.
std::string crash_box_text(std::string_view report);

// Shows the crash message box for the report named by args[2] and returns once it is closed.
// Exit code 0 when the box was shown; 1 when the report or a display is missing, after writing
// the text (or the reason) to standard error.
int run_crash_box(int argc, char** argv, const std::vector<std::string>& args);

}  // namespace app
