// install() in this process: its one error, the install-once, the threads it starts, and the
// failure hook in front of the hook that was there.
#include <gtest/gtest.h>

#include <dirent.h>

#include <fstream>
#include <set>
#include <string>

#include "crash_state.hpp"
#include "tlib/except/fatal_abort.hpp"
#include "tlib/except/install.hpp"
#include "tlib/except/system_info.hpp"

using namespace tlib::except;

namespace {

// The message box is turned off so that an abort in these tests opens no window.
CrashConfig config(std::string name = "Quorvantix") {
  CrashConfig c;
  c.app_name = std::move(name);
  c.app_version = "2.2.0";
  c.crash_message_box = false;
  return c;
}

// Reads the kernel's name for each thread of this process. A multiset keeps equal names apart, so
// a second sender would show up as a count of 2. The kernel keeps at most 15 characters of a name,
// which "tlib-except-log" fills exactly; a longer name would not be found in full.
std::multiset<std::string> thread_names() {
  std::multiset<std::string> names;
  DIR* d = opendir("/proc/self/task");
  // If opendir fails, the loop does not run and the result is empty. Entries with a leading dot
  // are "." and "..", not threads.
  while (dirent* e = d ? readdir(d) : nullptr) {
    if (e->d_name[0] == '.') continue;
    std::ifstream in(std::string("/proc/self/task/") + e->d_name + "/comm");
    std::string n;
    std::getline(in, n);
    names.insert(n);
  }
  if (d) closedir(d);
  return names;
}

int g_previous_calls = 0;
void counting_hook(const FatalAbortInfo&) { ++g_previous_calls; }

// fatal_abort() runs the failure hook and then throws FatalAbort; catching it here lets the test
// go on and abort again.
void abort_and_catch(const char* message) {
  try {
    fatal_abort(message);
  } catch (const FatalAbort&) {
  }
}

}  // namespace

TEST(ExceptInstall, NameWithoutLettersIsAConfigError) {
  for (const char* name : {"1.2.3", "\xED\x95\x9C\xEA\xB8\x80"}) {
    auto r = install(config(name));
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().kind, "config");
    EXPECT_EQ(r.error().message, "앱 이름에 영문자가 있어야 합니다(서버가 project 를 그 이름으로 찾습니다).");
  }
  // The name is checked before anything is set up, so a refused install leaves no config and no
  // thread behind. A null result also needs a process where no earlier test has installed.
  EXPECT_EQ(system_info(), nullptr);
  EXPECT_EQ(thread_names().count("tlib-except"), 0u);
}

TEST(ExceptInstall, DisabledInstallsNothing) {
  CrashConfig c = config();
  c.enabled = false;
  // Being disabled is a success, not an error, so callers need no special case for it.
  EXPECT_TRUE(install(c).has_value());
  EXPECT_EQ(system_info(), nullptr);
  EXPECT_EQ(thread_names().count("tlib-except"), 0u);
}

TEST(ExceptInstall, StartsTheSenderAndTheLogThread) {
  ASSERT_TRUE(install(config()).has_value());
  ASSERT_NE(system_info(), nullptr);
  const auto names = thread_names();
  EXPECT_EQ(names.count("tlib-except"), 1u);
  EXPECT_EQ(names.count("tlib-except-log"), 1u);
  EXPECT_GE(tlib::except::detail::crash_state().sender_handle.load(), 0);
}

TEST(ExceptInstall, NoLogThreadWithoutLogReports) {
  CrashConfig c = config();
  c.max_log_reports = 0;
  ASSERT_TRUE(install(c).has_value());
  EXPECT_EQ(thread_names().count("tlib-except-log"), 0u);
}

TEST(ExceptInstall, SecondInstallChangesNothing) {
  ASSERT_TRUE(install(config("Quorvantix")).has_value());
  // The second call also reports success, yet the first name stays and there is still one sender
  // thread.
  ASSERT_TRUE(install(config("Other")).has_value());
  EXPECT_EQ(system_info()->config.app_name, "Quorvantix");
  EXPECT_EQ(thread_names().count("tlib-except"), 1u);
}

TEST(ExceptInstall, AbortsCountTowardsMaxReportsAndThePreviousHookAlwaysRuns) {
  // The hook has to be set before install(), which puts its own in front and keeps this one as the
  // previous hook.
  set_failure_hook(counting_hook);
  abort_and_catch("before install");  // not reported
  EXPECT_EQ(tlib::except::detail::crash_state().report_counter.load(), 0u);
  EXPECT_EQ(g_previous_calls, 1);
  CrashConfig c = config();
  c.max_reports = 3;
  ASSERT_TRUE(install(c).has_value());
  // Four aborts against a limit of 3: the counter still goes to 4, so it counts aborts beyond the
  // limit too. The previous hook ran once before install() and four times after, which makes 5.
  for (int i = 0; i < 4; ++i) abort_and_catch("after install");
  EXPECT_EQ(tlib::except::detail::crash_state().report_counter.load(), 4u);
  EXPECT_EQ(g_previous_calls, 5);
}

TEST(ExceptInstall, GuardedAbortKeepsItsLocationAndIsNotCounted) {
  ASSERT_TRUE(install(config()).has_value());
  set_in_guarded_region(true);
  int line = 0;
  try {
    // The call must stay on the very next line, or the recorded line number no longer matches. The
    // 16 expected below is the column of the call's opening parenthesis: 4 blanks, then 11 letters
    // of the name. A new indent changes it.
    line = __LINE__ + 1;
    fatal_abort("contained");
  } catch (const FatalAbort& a) {
    EXPECT_EQ(panic_message(a), "contained");
  }
  // The flag is cleared before the checks, which shows that the location outlives the guarded
  // region.
  set_in_guarded_region(false);
  EXPECT_EQ(tlib::except::detail::crash_state().report_counter.load(), 0u);
  ASSERT_TRUE(guarded_failure_location().has_value());
  EXPECT_TRUE(guarded_failure_location()->ends_with("install_test.cpp:" + std::to_string(line) + ":16"))
      << *guarded_failure_location();
}

TEST(ExceptInstall, PanicMessages) {
  EXPECT_EQ(panic_message(std::make_exception_ptr(std::string("text"))), "text");
  EXPECT_EQ(panic_message(std::make_exception_ptr("chars")), "chars");
  // Only text payloads can be shown; any other type, such as this int, gives the fixed
  // placeholder.
  EXPECT_EQ(panic_message(std::make_exception_ptr(42)), "(unknown payload)");
  try {
    fatal_abort_opaque();
  } catch (const FatalAbort& a) {
    EXPECT_EQ(panic_message(a), "(unknown payload)");
  }
}
