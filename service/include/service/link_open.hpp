// Opening a web address in the user's browser.
#pragma once

#include <string_view>

namespace service {

// An absolute http or https address with a host and no control characters or spaces.
bool is_openable_link(std::string_view url);

// Opens a checked address through xdg-open, started from an argument vector. Run as root it
// opens nothing: the browser must not inherit those rights. False when nothing was started.
bool open_link(std::string_view url);

}  // namespace service
