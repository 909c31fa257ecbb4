// Messages between the running programs of the product, over user-only local sockets.
//
// Every listening instance owns one socket "<role>-<pid>.sock" in the instance folder:
// $XDG_RUNTIME_DIR/quorvantix/ (0700), or "instance" inside the per-user temporary folder when
// the runtime folder is unset, unusable or too long for a socket path. A message is one line of
// UTF-8 text ended by LF. Servers accept only peers of the same user id.
#pragma once

#include <chrono>
#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace platform::instance {

// The message lines. The main program obeys SHUT_DOWN (cancel a run, else close) and ACTIVATE
// (bring its window to the front); the tray program re-reads its language on SETTINGS_CHANGED.
inline constexpr std::string_view MSG_SHUT_DOWN = "shut-down";
inline constexpr std::string_view MSG_ACTIVATE = "activate";
inline constexpr std::string_view MSG_SETTINGS_CHANGED = "settings-changed";

// Roles: the main program's windows and the tray program.
inline constexpr std::string_view ROLE_MAIN = "main";
inline constexpr std::string_view ROLE_SERVICE = "service";

// Longer lines are refused and the connection dropped.
inline constexpr std::size_t MAX_MESSAGE_BYTES = 1024;
inline constexpr std::chrono::milliseconds DEFAULT_SEND_TIMEOUT{1000};

struct InstanceError {
  std::string message;  // names the path and the cause
};
template <class T>
using Result = std::expected<T, InstanceError>;

// The instance folder, created and checked (a real directory owned by this user, 0700).
Result<std::filesystem::path> instance_dir();

// The socket path of the process `pid` in `role` (the folder is created when missing).
Result<std::filesystem::path> socket_path(std::string_view role, long pid);

// The sockets of `role` whose process still lives, in ascending pid order. Sockets left behind
// by ended processes are removed on the way.
std::vector<std::filesystem::path> live_sockets(std::string_view role);

// Writes one message to the socket at `path` and waits until it is written.
Result<void> send_to_socket(const std::filesystem::path& path, std::string_view message,
                            std::chrono::milliseconds timeout = DEFAULT_SEND_TIMEOUT);

// Sends to the first live instance of `role` that takes the message; false when none did.
bool send_to_any(std::string_view role, std::string_view message,
                 std::chrono::milliseconds timeout = DEFAULT_SEND_TIMEOUT);

// Sends to every live instance of `role` except the calling process; the number reached.
int send_to_others(std::string_view role, std::string_view message,
                   std::chrono::milliseconds timeout = DEFAULT_SEND_TIMEOUT);

// A line fit to be sent: not empty, not longer than MAX_MESSAGE_BYTES, no control characters.
bool valid_message(std::string_view message);

}  // namespace platform::instance
