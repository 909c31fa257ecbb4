/*
 * Finds the private folder that holds the instances' sockets and uses the file names there as the
 * register of who is running. A name carries role and pid, so live_sockets can list a role's
 * instances from the folder alone, and the send functions try the paths it returns through
 * send_to_socket. The folder is worked out again on each call from the environment, so processes
 * meet only when they resolve it alike.
 */
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <csignal>

#include "platform/fs_temp.hpp"
#include "platform/instance/instance.hpp"

namespace platform::instance {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view SOCKET_SUFFIX = ".sock";
// The longest socket name we make: the longest role, "-", a 64-bit pid and the suffix.
constexpr std::size_t LONGEST_SOCKET_NAME = 7 + 1 + 20 + 5;

// The folder, a slash, the 33-byte name and a closing NUL must fit sun_path; with Linux's 108
// bytes the folder may have at most 73.
bool fits_socket_path(const fs::path& dir) {
  return dir.native().size() + 1 + LONGEST_SOCKET_NAME < sizeof(sockaddr_un{}.sun_path);
}

// The pid in "<role>-<pid>.sock", or 0 when the name is not one of `role`'s sockets.
long pid_of_socket_name(std::string_view name, std::string_view role) {
  // For role main, "main-.sock" has 10 characters, 4 + 1 + 5, and fails here for want of a digit;
  // "main-7.sock" has 11 and goes on.
  if (name.size() <= role.size() + 1 + SOCKET_SUFFIX.size() || !name.starts_with(role) ||
      name[role.size()] != '-' || !name.ends_with(SOCKET_SUFFIX))
    return 0;
  const std::string_view digits =
      name.substr(role.size() + 1, name.size() - role.size() - 1 - SOCKET_SUFFIX.size());
  long pid = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
  // from_chars stops at the first non-digit, so "12a" leaves end short of the last character; it
  // also reads a minus sign, which the pid test turns away.
  if (ec != std::errc{} || end != digits.data() + digits.size() || pid <= 0) return 0;
  return pid;
}

// Signal 0 only asks whether the pid exists; EPERM means it does, under another user.
bool process_alive(long pid) { return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM; }

bool is_socket_file(const fs::path& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

}  // namespace

Result<fs::path> instance_dir() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/') {
    const fs::path dir = fs::path(runtime) / "quorvantix";
    // An unusable runtime folder is not fatal: the temporary folder still works.
    if (fits_socket_path(dir) && ensure_private_dir(dir)) return dir;
  }
  auto root = user_temp_root();
  if (!root) return std::unexpected(InstanceError{"per-user temporary folder: " + root.error().message});
  const fs::path dir = *root / "instance";
  if (!fits_socket_path(dir)) return std::unexpected(InstanceError{dir.string() + ": too long for a socket path"});
  if (auto made = ensure_private_dir(dir); !made) return std::unexpected(InstanceError{made.error().message});
  return dir;
}

Result<fs::path> socket_path(std::string_view role, long pid) {
  auto dir = instance_dir();
  if (!dir) return std::unexpected(dir.error());
  return *dir / (std::string(role) + "-" + std::to_string(pid) + std::string(SOCKET_SUFFIX));
}

std::vector<fs::path> live_sockets(std::string_view role) {
  std::vector<std::pair<long, fs::path>> found;
  auto dir = instance_dir();
  if (!dir) return {};
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(*dir, ec)) {
    const long pid = pid_of_socket_name(entry.path().filename().native(), role);
    // The type check comes before the removal below, so an ordinary file with a socket's name is
    // left alone.
    if (pid == 0 || !is_socket_file(entry.path())) continue;
    if (!process_alive(pid)) {
      fs::remove(entry.path(), ec);
      continue;
    }
    found.emplace_back(pid, entry.path());
  }
  // Pids are compared as numbers, so 900 comes before 1000, and send_to_any tries the lowest
  // first.
  std::sort(found.begin(), found.end());
  std::vector<fs::path> paths;
  for (auto& [pid, path] : found) paths.push_back(std::move(path));
  return paths;
}

bool valid_message(std::string_view message) {
  if (message.empty() || message.size() > MAX_MESSAGE_BYTES) return false;
  // Read as unsigned, UTF-8 bytes from 0x80 up pass; as signed char they would be negative and
  // fail the first test.
  for (const unsigned char c : message)
    if (c < 0x20 || c == 0x7F) return false;
  return true;
}

bool send_to_any(std::string_view role, std::string_view message, std::chrono::milliseconds timeout) {
  for (const auto& path : live_sockets(role))
    if (send_to_socket(path, message, timeout)) return true;
  return false;
}

int send_to_others(std::string_view role, std::string_view message, std::chrono::milliseconds timeout) {
  auto own = socket_path(role, static_cast<long>(getpid()));
  int reached = 0;
  for (const auto& path : live_sockets(role)) {
    if (own && path == *own) continue;
    if (send_to_socket(path, message, timeout)) ++reached;
  }
  return reached;
}

}  // namespace platform::instance
