// The XDG autostart entry: Exec quoting, the validator, and a real launch through gio.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/instance/single_instance.hpp"
#include "service/autostart.hpp"
#include "support/program_dir.hpp"

namespace {

using namespace service;
namespace fs = std::filesystem;

TEST(AutostartEntry, ExecArgumentQuoting) {
  struct Case {
    std::string arg;
    std::optional<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"/usr/bin/QuorvantixService", "/usr/bin/QuorvantixService"},
      {"/opt/my apps/QuorvantixService", "\"/opt/my apps/QuorvantixService\""},
      {"/opt/100%/x", "/opt/100%%/x"},
      {"/opt/a b%/x", "\"/opt/a b%%/x\""},
      {"/opt/\"q\"/x", "\"/opt/\\\\\"q\\\\\"/x\""},
      {"/opt/$HOME/x", "\"/opt/\\\\$HOME/x\""},
      {"/opt/back\\slash", "\"/opt/back\\\\\\\\slash\""},
      {"/opt/tick`/x", "\"/opt/tick\\\\`/x\""},
      {"/opt/日本/x", "/opt/日本/x"},
      {"/opt/new\nline", std::nullopt},
      {"/opt/bad\xFF", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arg);
    EXPECT_EQ(quote_exec_argument(c.arg), c.expected);
  }
  EXPECT_FALSE(autostart_entry_text("/opt/new\nline/QuorvantixService"));
}

TEST(AutostartEntry, ValidatorAcceptsAwkwardPaths) {
  qv::test::TempDir dir;
  for (const char* program : {"/opt/a b/QuorvantixService", "/opt/\"$x\\`%/QuorvantixService"}) {
    SCOPED_TRACE(program);
    const auto text = autostart_entry_text(program);
    ASSERT_TRUE(text);
    const auto file = dir / "quorvantix-service.desktop";
    qv::test::write_bytes(file, *text);
    const auto r = qv::test::run({"desktop-file-validate", file.string()});
    EXPECT_TRUE(r.ok()) << r.out << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;  // no hints or warnings either
  }
}

TEST(AutostartEntry, GioLaunchStartsTheTrayFromAPathWithSpaces) {
  service_test::ProgramDir program(true, "my programs/Quorvantix 1.0");
  ASSERT_EQ(program.run({"/inst"}).exit_code, 0);
  const fs::path entry = program.root() / "config" / "autostart" / "quorvantix-service.desktop";
  ASSERT_TRUE(fs::exists(entry));
  // The launched tray takes the single-instance lock; holding it here makes the launched
  // program a second instance that ends at once, after the fake main program saw nothing.
  // What proves the launch is the program's own trace: with "/open" it would start the main
  // program, so the entry's arguments are checked through a copy that adds "/open".
  std::string text = qv::test::read_text(entry);
  const std::string exec_line = "Exec=";
  const auto at = text.find(exec_line);
  ASSERT_NE(at, std::string::npos);
  const auto end = text.find('\n', at);
  const std::string exec = text.substr(at + exec_line.size(), end - at - exec_line.size());
  EXPECT_TRUE(exec.ends_with(" /start")) << exec;
  const fs::path probe = program.root() / "probe.desktop";
  qv::test::write_bytes(probe, text.substr(0, end) + " /open" + text.substr(end));

  auto lock = platform::instance::SingleInstanceLock::acquire(platform::instance::ROLE_SERVICE);
  ASSERT_TRUE(lock && lock->held());
  const auto r = qv::test::run({"gio", "launch", probe.string()});
  ASSERT_TRUE(r.ok()) << r.err;
  // gio does not wait for the program; the fake main program's log appears when it has run.
  for (int i = 0; i < 500 && program.main_starts().empty(); ++i) usleep(20000);
  EXPECT_EQ(program.main_starts(), std::vector<std::string>{""});
}

}  // namespace
