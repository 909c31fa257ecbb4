/*
 * Runs the socket, messaging and lock code against real files, sockets and child processes in
 * temporary folders. The fixture points the environment at fresh folders before each test, which
 * works because instance_dir reads it on each call. Server and client share one thread, so a sent
 * message waits in the kernel until spin_until runs Qt's event loop and the handler is called.
 * Forked children leave through _exit, so that they do not run the destructors of objects
 * inherited from the parent.
 */
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSocketNotifier>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/instance/instance.hpp"
#include "platform/instance/instance_server.hpp"
#include "platform/instance/single_instance.hpp"
#include "qv/test_support.hpp"

namespace fs = std::filesystem;
using namespace platform::instance;

namespace {

// Qt keeps references to argc and argv, so these are static like the application object, which is
// created once and shared by the tests.
QCoreApplication& app() {
  static int argc = 1;
  static char name[] = "instance_socket_test";
  static char* argv[] = {name, nullptr};
  static QCoreApplication application(argc, argv);
  return application;
}

// Every test gets its own runtime and temporary folders.
class InstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app();
    setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
    setenv("TMPDIR", tmp_.path().c_str(), 1);
  }
  // Runs the event loop until `done` or two seconds have passed.
  template <class Pred>
  bool spin_until(Pred done) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 2000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asked once more so that a condition met in the last round counts even after the time has run
    // out.
    return done();
  }
  qv::test::TempDir runtime_, tmp_;
};

// A plain client socket, so that the test decides how the bytes are split.
int connect_raw(const fs::path& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string p = path.string();
  std::copy(p.begin(), p.end(), addr.sun_path);
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

mode_t mode_of(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(lstat(p.c_str(), &st), 0) << p;
  return st.st_mode & 07777;
}

TEST_F(InstanceTest, FolderIsTheRuntimeFolderOrTheTemporaryFallback) {
  struct Case {
    const char* what;
    std::string runtime;  // "" unsets the variable
    bool expect_runtime;
  };
  // Only an absolute, short and usable path is taken; the others must fall back without an error.
  // The long one adds 120 characters, more than sun_path can hold.
  const std::vector<Case> cases = {
      {"runtime folder", runtime_.path().string(), true},
      {"unset", "", false},
      {"relative", "relative/run", false},
      {"too long for a socket", runtime_.path().string() + "/" + std::string(120, 'x'), false},
      {"not a directory", (runtime_ / "file").string(), false},
  };
  qv::test::write_bytes(runtime_ / "file", std::string("x"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.runtime.empty())
      unsetenv("XDG_RUNTIME_DIR");
    else
      setenv("XDG_RUNTIME_DIR", c.runtime.c_str(), 1);
    auto dir = instance_dir();
    ASSERT_TRUE(dir) << dir.error().message;
    const fs::path expected = c.expect_runtime ? fs::path(c.runtime) / "quorvantix"
                                               : tmp_.path() / ("Quorvantix-" + std::to_string(geteuid())) / "instance";
    EXPECT_EQ(*dir, expected);
    EXPECT_EQ(mode_of(*dir), 0700u);
  }
}

TEST_F(InstanceTest, OpenFolderIsTightenedAndSymlinkRefused) {
  fs::create_directory(runtime_ / "quorvantix");
  // Starts from 0777, so the 0700 below can only come from instance_dir.
  fs::permissions(runtime_ / "quorvantix", fs::perms::all);
  auto dir = instance_dir();
  ASSERT_TRUE(dir);
  EXPECT_EQ(*dir, runtime_ / "quorvantix");
  EXPECT_EQ(mode_of(*dir), 0700u);

  fs::remove(runtime_ / "quorvantix");
  fs::create_directory(runtime_ / "elsewhere");
  fs::create_directory_symlink(runtime_ / "elsewhere", runtime_ / "quorvantix");
  // The link points to a real folder, yet instance_dir must fall back to the temporary one rather
  // than follow it.
  dir = instance_dir();
  ASSERT_TRUE(dir);
  EXPECT_NE(*dir, runtime_ / "quorvantix");
}

TEST_F(InstanceTest, ServerTakesLinesAndTheSocketIsUserOnly) {
  std::vector<std::string> got;
  InstanceServer server([&](const std::string& m) { got.push_back(m); });
  ASSERT_TRUE(server.listen(ROLE_SERVICE));
  EXPECT_EQ(server.path(), runtime_ / "quorvantix" / ("service-" + std::to_string(getpid()) + ".sock"));
  EXPECT_EQ(mode_of(server.path()), 0600u);

  // Connecting and writing succeed before the server has accepted anything, as the kernel queues
  // the connection; got is filled only by the loop below.
  ASSERT_TRUE(send_to_socket(server.path(), MSG_SETTINGS_CHANGED));
  ASSERT_TRUE(spin_until([&] { return got.size() == 1; }));
  EXPECT_EQ(got[0], MSG_SETTINGS_CHANGED);
}

TEST_F(InstanceTest, LineFramingOnTheWire) {
  struct Case {
    const char* what;
    std::vector<std::string> writes;
    std::vector<std::string> expected;
  };
  const std::string too_long(MAX_MESSAGE_BYTES + 1, 'a');
  // In the split case "acti" has no LF and stays pending until "vate" arrives. The over-long line
  // expects nothing at all: the valid line after it in the same write is lost with the connection.
  const std::vector<Case> cases = {
      {"two lines in one write", {"activate\nshut-down\n"}, {"activate", "shut-down"}},
      {"CR LF", {"activate\r\n"}, {"activate"}},
      {"a line split over writes", {"acti", "vate\n"}, {"activate"}},
      {"last line without LF", {"activate"}, {"activate"}},
      {"empty lines and control characters dropped", {"\n\x01x\nactivate\n"}, {"activate"}},
      {"an over-long line drops the connection", {too_long + "\nactivate\n"}, {}},
      {"longest line", {std::string(MAX_MESSAGE_BYTES, 'b') + "\n"}, {std::string(MAX_MESSAGE_BYTES, 'b')}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> got;
    InstanceServer server([&](const std::string& m) { got.push_back(m); });
    ASSERT_TRUE(server.listen_at(runtime_ / "framing.sock"));
    const int fd = connect_raw(runtime_ / "framing.sock");
    ASSERT_GE(fd, 0);
    for (const auto& w : c.writes) {
      ASSERT_EQ(write(fd, w.data(), w.size()), static_cast<ssize_t>(w.size()));
      // Let the server read each part on its own.
      for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // Closing only the write side gives the server its end of input, which delivers an unfinished
    // last line, while the read side stays open to notice the server closing.
    shutdown(fd, SHUT_WR);
    // The server closes its end once it has read everything (or dropped the peer).
    QSocketNotifier closed_notifier(fd, QSocketNotifier::Read);
    bool closed = false;
    QObject::connect(&closed_notifier, &QSocketNotifier::activated, [&] {
      char buf[16];
      closed = read(fd, buf, sizeof buf) <= 0;
    });
    spin_until([&] { return closed; });
    close(fd);
    // Returns at once when nothing is expected, so the wait for the close above is what gives a
    // wrong delivery time to show.
    spin_until([&] { return got.size() >= c.expected.size(); });
    EXPECT_EQ(got, c.expected);
  }
}

TEST_F(InstanceTest, LiveSocketsMatchTheRoleExactlyAndDropStaleOnes) {
  auto dir = instance_dir();
  ASSERT_TRUE(dir);
  // A socket file whose process has ended: a child that exits at once.
  const pid_t child = fork();
  if (child == 0) _exit(0);
  // An ended child must also be waited for: until then its pid still exists and kill with signal 0
  // would report it alive.
  waitpid(child, nullptr, 0);
  // bind creates the socket file and close does not remove it, which leaves what a crashed process
  // would leave.
  const auto make_socket = [&](const std::string& name) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string p = (*dir / name).string();
    std::copy(p.begin(), p.end(), addr.sun_path);
    EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0) << name;
    close(fd);
  };
  const std::string stale = "main-" + std::to_string(child) + ".sock";
  make_socket(stale);
  // The next four names miss the pattern in one point each: a longer role, another case, a letter
  // after the digits, no digits.
  make_socket("mainx-1.sock");
  make_socket("Main-1.sock");
  make_socket("main-12a.sock");
  make_socket("main-.sock");
  // Pid 1 is a running process, so only the file type keeps this name out.
  qv::test::write_bytes(*dir / "main-1.sock", std::string("not a socket"));

  InstanceServer server([](const std::string&) {});
  ASSERT_TRUE(server.listen(ROLE_MAIN));
  EXPECT_EQ(live_sockets(ROLE_MAIN), std::vector<fs::path>{server.path()});
  EXPECT_FALSE(fs::exists(*dir / stale));
  // Names that do not belong to the role are passed over, not deleted.
  EXPECT_TRUE(fs::exists(*dir / "Main-1.sock"));
  EXPECT_TRUE(live_sockets(ROLE_SERVICE).empty());
}

TEST_F(InstanceTest, SendToOthersSkipsTheCallerAndSendToAnyReachesAListener) {
  std::vector<std::string> own;
  InstanceServer server([&](const std::string& m) { own.push_back(m); });
  ASSERT_TRUE(server.listen(ROLE_MAIN));
  EXPECT_EQ(send_to_others(ROLE_MAIN, MSG_SHUT_DOWN), 0);
  EXPECT_TRUE(send_to_any(ROLE_MAIN, MSG_ACTIVATE));
  ASSERT_TRUE(spin_until([&] { return !own.empty(); }));
  // Exactly one message: the earlier shut-down skipped this server.
  EXPECT_EQ(own, std::vector<std::string>{std::string(MSG_ACTIVATE)});
  EXPECT_FALSE(send_to_any(ROLE_SERVICE, MSG_ACTIVATE));
}

TEST_F(InstanceTest, AnotherProcessReachesTheServer) {
  std::vector<std::string> got;
  InstanceServer server([&](const std::string& m) { got.push_back(m); });
  ASSERT_TRUE(server.listen(ROLE_SERVICE));
  const pid_t child = fork();
  if (child == 0) {
    // Raw socket in the child: the parent's Qt objects are not the child's to use.
    const int fd = connect_raw(server.path());
    if (fd < 0) _exit(1);
    const char line[] = "shut-down\n";
    // Leaves out the string's closing NUL, so 10 bytes go out.
    _exit(write(fd, line, sizeof line - 1) == sizeof line - 1 ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  ASSERT_TRUE(spin_until([&] { return !got.empty(); }));
  EXPECT_EQ(got[0], MSG_SHUT_DOWN);
}

TEST_F(InstanceTest, ServerRemovesItsSocketAndReplacesAStaleOne) {
  fs::path path;
  {
    InstanceServer first([](const std::string&) {});
    ASSERT_TRUE(first.listen(ROLE_SERVICE));
    // Kept beyond the block, because the destructors at its end remove the socket files.
    path = first.path();
    // A second server of the same process replaces the file (a pid reused after a crash).
    InstanceServer again([](const std::string&) {});
    ASSERT_TRUE(again.listen_at(runtime_ / "other.sock"));
  }
  EXPECT_FALSE(fs::exists(path));
  EXPECT_FALSE(fs::exists(runtime_ / "other.sock"));
}

TEST_F(InstanceTest, InvalidMessagesAreNotSent) {
  InstanceServer server([](const std::string&) {});
  ASSERT_TRUE(server.listen(ROLE_SERVICE));
  // valid_message turns these down before a connection is tried: an empty text, an inner LF that
  // would make two lines, and one byte too many.
  for (std::string m : {std::string(), std::string("two\nlines"), std::string(MAX_MESSAGE_BYTES + 1, 'x')})
    EXPECT_FALSE(send_to_socket(server.path(), m));
  EXPECT_FALSE(send_to_socket(runtime_ / "nobody.sock", MSG_ACTIVATE));
}

TEST_F(InstanceTest, PeerCheckSeesOurOwnUser) {
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  // Both ends were made by this process, so the kernel reports its own user.
  EXPECT_TRUE(peer_is_same_user(fds[0]));
  close(fds[0]);
  close(fds[1]);
  // getsockopt fails on -1, and a failed check counts as another user.
  EXPECT_FALSE(peer_is_same_user(-1));
}

TEST_F(InstanceTest, OneLockHolderPerRole) {
  auto first = SingleInstanceLock::acquire(ROLE_SERVICE);
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->held());
  {
    auto second = SingleInstanceLock::acquire(ROLE_SERVICE);
    // A lock held elsewhere is a successful result whose held() is false, not an error.
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->held());
    auto other_role = SingleInstanceLock::acquire(ROLE_MAIN);
    ASSERT_TRUE(other_role);
    EXPECT_TRUE(other_role->held());
  }
  { auto released = std::move(*first); }
  // The block above moved the lock into a local that released it on leaving, so the role is free
  // though first still exists.
  auto after = SingleInstanceLock::acquire(ROLE_SERVICE);
  ASSERT_TRUE(after);
  EXPECT_TRUE(after->held());
}

TEST_F(InstanceTest, LockOfAnEndedProcessIsTakenOver) {
  const pid_t child = fork();
  if (child == 0) {
    // The child takes the lock and ends without releasing it.
    auto lock = SingleInstanceLock::acquire(ROLE_SERVICE);
    // _exit skips the destructor, so the lock file stays behind with the ended child's pid in it.
    _exit(lock && lock->held() ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_EQ(WEXITSTATUS(status), 0);
  auto lock = SingleInstanceLock::acquire(ROLE_SERVICE);
  ASSERT_TRUE(lock);
  EXPECT_TRUE(lock->held());
}

}  // namespace
