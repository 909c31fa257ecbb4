/*
 * Works out which command opens a target and starts it as a detached child process. opener_command
 * runs the opener directly for an ordinary user; for root it wraps it in setpriv to become the
 * invoking user, or gives no command at all. start_detached then merges the command's variable
 * changes into this process's environment, spawns the child and leaves a background thread to reap
 * it.
 */
#include "opener.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace tlib::dialog::detail {

namespace {

// Counts bytes of the input, before escaping lengthens them.
constexpr std::size_t MAX_LOGGED_BYTES = 200;
constexpr const char* OPENER = "xdg-open";

// The whole text must be a decimal number: "1000" passes, while "1000x", "+5" and an overflowing
// value do not. 0 is root, and 4294967295 is (uid_t)-1, which the set-id calls take as "leave
// unchanged".
std::optional<uid_t> parse_uid(const char* text) {
  if (!text || !*text) return std::nullopt;
  const std::string_view s = text;
  std::uint32_t value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size() || value == 0 || value == static_cast<std::uint32_t>(-1))
    return std::nullopt;
  return static_cast<uid_t>(value);
}

std::optional<InvokingUser> user_record(uid_t uid) {
  passwd entry{};
  passwd* found = nullptr;
  std::string buffer(16384, '\0');
  // The entry's strings point into `buffer`, so they are copied before it goes away. An entry too
  // large for the buffer counts as no user.
  if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return std::nullopt;
  return InvokingUser{uid, entry.pw_gid, entry.pw_name ? entry.pw_name : "", entry.pw_dir ? entry.pw_dir : ""};
}

// lstat does not follow a symbolic link, so a link to a directory is turned down.
bool owned_directory(const std::string& path, uid_t uid) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == uid;
}

// Inherited entries named in either list are dropped before the new ones are added, so a changed
// HOME appears once and not beside root's.
std::vector<std::string> environment_for(const OpenerCommand& c) {
  std::vector<std::string> env;
  const auto replaced = [&](std::string_view name) {
    for (const auto& [n, v] : c.env_set)
      if (n == name) return true;
    for (const auto& n : c.env_unset)
      if (n == name) return true;
    return false;
  };
  for (char** e = environ; e && *e; ++e) {
    const std::string_view entry = *e;
    if (!replaced(entry.substr(0, entry.find('=')))) env.emplace_back(entry);
  }
  for (const auto& [n, v] : c.env_set) env.push_back(n + "=" + v);
  return env;
}

// The pointers refer into `texts`, which must stay alive and unchanged while they are used. The
// closing null is the end mark that argv and envp require.
std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (auto& t : texts) out.push_back(t.data());
  out.push_back(nullptr);
  return out;
}

}  // namespace

std::optional<InvokingUser> invoking_user() {
  for (const char* var : {"SUDO_UID", "PKEXEC_UID"}) {
    // The first variable holding a valid id decides: if that id has no user record the result is
    // none, and PKEXEC_UID is not tried after SUDO_UID.
    if (const auto uid = parse_uid(std::getenv(var))) return user_record(*uid);
  }
  return std::nullopt;
}

std::optional<OpenerCommand> opener_command(std::string_view target, uid_t euid) {
  OpenerCommand c;
  if (euid != 0) {
    c.argv = {OPENER, std::string(target)};
    return c;
  }
  const auto user = invoking_user();
  if (!user || user->name.empty()) return std::nullopt;
  // setpriv switches ids and groups and then runs the opener itself: no shell in between.
  c.argv = {"setpriv", "--reuid=" + std::to_string(user->uid), "--regid=" + std::to_string(user->gid),
            "--init-groups", "--", OPENER, std::string(target)};
  // Without these the opener would run as the user but with root's home and name.
  c.env_set = {{"HOME", user->home}, {"USER", user->name}, {"LOGNAME", user->name}};
  const std::string runtime = "/run/user/" + std::to_string(user->uid);
  // The runtime directory is passed on only if it exists and belongs to that user; otherwise the
  // variable is removed, so that root's value does not leak through.
  if (owned_directory(runtime, user->uid))
    c.env_set.emplace_back("XDG_RUNTIME_DIR", runtime);
  else
    c.env_unset.emplace_back("XDG_RUNTIME_DIR");
  return c;
}

bool start_detached(const OpenerCommand& command) {
  if (command.argv.empty()) return false;
  std::vector<std::string> args = command.argv;
  std::vector<std::string> env = environment_for(command);
  std::vector<char*> argv = pointers(args), envp = pointers(env);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  // The program ignores SIGPIPE; the opener and the browser it starts must not inherit that.
  sigset_t defaults, empty;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigemptyset(&empty);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  // The signal mask is inherited, so signals blocked in the calling thread would otherwise stay
  // blocked in the opener.
  posix_spawnattr_setsigmask(&attr, &empty);
  // A session of its own: closing our terminal must not take the browser with it.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSID);
  pid_t pid = -1;
  // Searches PATH for the program. It returns the error number instead of setting errno, hence
  // strerror(rc) below.
  const int rc = posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), envp.data());
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    log_refusal(command.argv.back(), std::string("cannot start ") + command.argv[0] + ": " + std::strerror(rc));
    return false;
  }
  // Unless waited for, the finished child would stay a zombie while this process runs. The pid is
  // captured by value because this function returns first; a wait interrupted by a signal is
  // repeated.
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

void log_refusal(std::string_view what, std::string_view reason) {
  std::string line = "[tlib-dialog] not opened: \"";
  for (std::size_t i = 0; i < what.size() && i < MAX_LOGGED_BYTES; ++i) {
    const auto c = static_cast<unsigned char>(what[i]);
    // A line break turns into \x0A, so a hostile target cannot forge a second log line. Bytes from
    // 0x80 up pass through, which keeps UTF-8 text readable.
    if (c < 0x20 || c == 0x7F || c == '"' || c == '\\') {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      line += hex;
    } else {
      line += static_cast<char>(c);
    }
  }
  if (what.size() > MAX_LOGGED_BYTES) line += "...";
  line += "\": ";
  line.append(reason);
  line += "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace tlib::dialog::detail
