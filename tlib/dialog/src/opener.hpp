// What opening a URL or a folder runs: xdg-open with one target, and as root the invoking user
// in place of root.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tlib::dialog::detail {

struct InvokingUser {
  uid_t uid = 0;
  gid_t gid = 0;
  std::string name;
  std::string home;
};

// The user who ran us through sudo (SUDO_UID) or pkexec (PKEXEC_UID): a decimal id other than
// 0 with an entry in the user database. None otherwise.
std::optional<InvokingUser> invoking_user();

struct OpenerCommand {
  std::vector<std::string> argv;
  // Variables to set on top of ours, and to drop.
  std::vector<std::pair<std::string, std::string>> env_set;
  std::vector<std::string> env_unset;
};

// The command that opens `target` for a process of effective user `euid`; none when root has
// no invoking user to open it as.
std::optional<OpenerCommand> opener_command(std::string_view target, uid_t euid);

// Starts the command detached from our session with standard input and output on /dev/null,
// and reaps it in the background. False when it could not be started.
bool start_detached(const OpenerCommand& command);

// A line on standard error naming what was refused and why, with unprintable bytes escaped.
void log_refusal(std::string_view what, std::string_view reason);

}  // namespace tlib::dialog::detail
