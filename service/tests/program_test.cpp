// The tray program run as a child: exit codes of the one-shot switches, the autostart entry and
// the single instance.
#include <sys/stat.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include "platform/instance/instance.hpp"
#include "platform/instance/single_instance.hpp"
#include "platform/registry.hpp"
#include "service/autostart.hpp"
#include "support/program_dir.hpp"

namespace {

using service_test::ProgramDir;
namespace reg = platform::registry;
namespace fs = std::filesystem;

void set_autostart_value(std::optional<reg::Value> v) {
  if (v)
    ASSERT_TRUE(reg::set_value(service::PROGRAM_KEY, service::AUTOSTART_VALUE, *v));
  else
    ASSERT_TRUE(reg::delete_value(service::PROGRAM_KEY, service::AUTOSTART_VALUE));
}

TEST(ServiceProgram, QueryReportsTheSwitch) {
  struct Case {
    const char* what;
    std::optional<reg::Value> value;
    const char* spelling;
    int exit_code;
  };
  const std::vector<Case> cases = {
      {"missing", std::nullopt, "/query", 0},
      {"text 1", reg::Value::string("1"), "/query", 0},
      {"dword 0", reg::Value::dword(0), "/query", 0},
      {"dword 1", reg::Value::dword(1), "/query", 1},
      {"capitals", reg::Value::dword(7), "/QUERY", 1},
  };
  ProgramDir program;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    set_autostart_value(c.value);
    EXPECT_EQ(program.run({c.spelling}).exit_code, c.exit_code);
  }
}

TEST(ServiceProgram, AutostartWritesAndReadsBack) {
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    std::optional<std::uint32_t> stored;  // none: the value is not there
  };
  const std::vector<Case> cases = {
      {{"/autostart", "on"}, 0, 1},
      {{"/AutoStart", "OFF"}, 0, 0},
      {{"/autostart", "on", "/query"}, 0, 0},  // "/query" answers first and writes nothing
  };
  ProgramDir program;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    EXPECT_EQ(program.run(c.args).exit_code, c.exit_code);
    auto v = reg::get_value(service::PROGRAM_KEY, service::AUTOSTART_VALUE);
    ASSERT_TRUE(v);
    ASSERT_TRUE(*v);
    EXPECT_EQ((*v)->as_dword(), c.stored);
  }
}

TEST(ServiceProgram, AutostartWithAnotherWordWritesNothingAndRunsOn) {
  // Without the main program beside it the default run only shows the installation error,
  // which the offscreen platform closes by nobody: so the fake main is there and the
  // autostart switch is off, which makes the run update-only and end at once.
  ProgramDir program;
  EXPECT_EQ(program.run({"/autostart", "foo"}).exit_code, 0);
  auto v = reg::get_value(service::PROGRAM_KEY, service::AUTOSTART_VALUE);
  ASSERT_TRUE(v);
  EXPECT_FALSE(*v);
}

TEST(ServiceProgram, AutostartWriteFailureIsExitCodeOne) {
  ProgramDir program;
  // A file where the store's folder should be: every write fails, whatever the rights.
  fs::remove_all(program.root() / "registry");
  qv::test::write_bytes(program.root() / "registry", std::string("not a folder"));
  EXPECT_EQ(program.run({"/autostart", "on"}).exit_code, 1);
}

TEST(ServiceProgram, InstWritesAValidEntryAndUninstRemovesEverything) {
  ProgramDir program;
  const fs::path entry = program.root() / "config" / "autostart" / "quorvantix-service.desktop";
  EXPECT_EQ(program.run({"/inst"}).exit_code, 0);
  ASSERT_TRUE(fs::exists(entry));
  const auto validate = qv::test::run({"desktop-file-validate", entry.string()});
  EXPECT_TRUE(validate.ok()) << validate.out << validate.err;
  EXPECT_EQ(program.run({"/inst"}).exit_code, 0) << "a second install replaces the entry";

  set_autostart_value(reg::Value::dword(1));
  EXPECT_EQ(program.run({"/uninst", "/inst"}).exit_code, 0) << "uninstall wins";
  EXPECT_FALSE(fs::exists(entry));
  auto hive = reg::read_hive();
  ASSERT_TRUE(hive);
  EXPECT_FALSE(hive->has_key(service::PROGRAM_KEY)) << "the emptied key goes too";
  EXPECT_EQ(program.run({"/uninst"}).exit_code, 0) << "nothing left to delete is success";
}

TEST(ServiceProgram, UninstKeepsAKeyThatHoldsMore) {
  ProgramDir program;
  ASSERT_TRUE(reg::set_value(service::PROGRAM_KEY, "Other", reg::Value::dword(3)));
  set_autostart_value(reg::Value::dword(1));
  EXPECT_EQ(program.run({"/uninst"}).exit_code, 0);
  auto other = reg::get_value(service::PROGRAM_KEY, "Other");
  ASSERT_TRUE(other);
  EXPECT_TRUE(*other);
  auto autostart = reg::get_value(service::PROGRAM_KEY, service::AUTOSTART_VALUE);
  ASSERT_TRUE(autostart);
  EXPECT_FALSE(*autostart);
}

TEST(ServiceProgram, UninstFailsWhenTheEntryCannotBeDeleted) {
  ProgramDir program;
  // A folder with content under the entry's name cannot be removed as a file.
  const fs::path entry = program.root() / "config" / "autostart" / "quorvantix-service.desktop";
  fs::create_directories(entry / "inside");
  EXPECT_EQ(program.run({"/uninst"}).exit_code, 1);
}

TEST(ServiceProgram, InstWithoutTheMainProgramRegistersNothing) {
  ProgramDir program(/*with_main=*/false);
  // The first instance then shows the installation error; a held lock makes this run a second
  // instance, which stays silent and exits 0.
  auto lock = platform::instance::SingleInstanceLock::acquire(platform::instance::ROLE_SERVICE);
  ASSERT_TRUE(lock && lock->held());
  EXPECT_EQ(program.run({"/inst"}).exit_code, 0);
  EXPECT_FALSE(fs::exists(program.root() / "config" / "autostart" / "quorvantix-service.desktop"));
}

}  // namespace
