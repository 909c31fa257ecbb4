/*
 * Tests the layout of new identifiers and how they are loaded from and stored in the registry. The
 * loading tests point the registry at a temporary directory and compare what load_install_id
 * returns with what is stored afterwards. They cover first creation, replacement of unusable
 * values, a registry that cannot be written, and several processes racing to create the first
 * identifier.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>
#include <set>

#include "platform/registry.hpp"
#include "qv/test_support.hpp"
#include "tlib/update.hpp"

namespace {

namespace reg = platform::registry;
using namespace tlib::update;

// Dates and times are decimal while the random parts are upper-case hex: 8 + 6 + 4 + 6 + 8 = 32
// characters.
const std::regex NEW_ID_FORM("[0-9A-F]{8}[0-9]{6}[0-9A-F]{4}[0-9]{6}[0-9A-F]{8}");

class InstallId : public ::testing::Test {
 protected:
  void SetUp() override { setenv("QUORVANTIX_REGISTRY_DIR", dir_.path().c_str(), 1); }
  // Belongs to the fixture, so each test starts with a fresh directory.
  qv::test::TempDir dir_;
};

TEST(InstallIdFormat, FieldsInTheirPlaces) {
  using namespace std::chrono;
  // 2026-12-30 06:05:09 UTC
  const auto t = sys_days{year{2026} / 12 / 30} + hours{6} + minutes{5} + seconds{9} + milliseconds{999};
  // 0x12345678 contributes only "5678", the date gives "261230" and the time "060509"; the 999
  // milliseconds are cut off, not rounded up.
  EXPECT_EQ(format_install_id(0x0000ABCDu, 0x12345678u, 0xFFFFFFFFu, t), "0000ABCD2612305678060509FFFFFFFF");
  EXPECT_EQ(format_install_id(0, 0, 0, sys_days{year{2000} / 1 / 1}), "00000000000101000000000000000000");
  // Before 1970 counts as 1970-01-01.
  EXPECT_EQ(format_install_id(1, 2, 3, sys_days{year{1960} / 6 / 1}), "00000001700101000200000000000003");
  // With the real clock only the form can be checked.
  EXPECT_TRUE(std::regex_match(format_install_id(1, 2, 3, system_clock::now()), NEW_ID_FORM));
}

TEST_F(InstallId, CreatedOnceThenReadBack) {
  const auto first = load_install_id();
  ASSERT_TRUE(first.has_value()) << first.error().message;
  EXPECT_TRUE(std::regex_match(*first, NEW_ID_FORM)) << *first;
  // The second load must find the first one's value, as a newly made one would have other random
  // parts.
  EXPECT_EQ(load_install_id().value(), *first);
  const auto stored = reg::get_value(INSTALL_ID_KEY, INSTALL_ID_VALUE).value();
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->type(), reg::ValueType::String);
  EXPECT_EQ(*stored->as_string(), *first);
}

TEST_F(InstallId, UnusableValuesAreReplacedForeignFormsKept) {
  struct Case {
    reg::Value stored;
    bool replaced;
  } cases[] = {
      {reg::Value::string("   "), true},
      {reg::Value::string(""), true},
      {reg::Value::string(std::string("\0\0", 2)), true},
      {reg::Value::dword(42), true},
      {reg::Value::qword(42), true},
      {reg::Value::string("tray-{6F1D2C}-form"), false},
      {reg::Value::string(std::string("kept\0", 5)), false},  // trailing NULs are not part of it
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(reg::set_value(INSTALL_ID_KEY, INSTALL_ID_VALUE, c.stored));
    const auto id = load_install_id();
    ASSERT_TRUE(id.has_value()) << id.error().message;
    const auto now = reg::get_value(INSTALL_ID_KEY, INSTALL_ID_VALUE).value();
    if (c.replaced) {
      EXPECT_TRUE(std::regex_match(*id, NEW_ID_FORM)) << *id;
      EXPECT_EQ(now, reg::Value::string(*id));
    } else {
      // For the five stored bytes of "kept\0" the identifier is the four before the NUL. A text
      // without a NUL makes find return npos, and substr then keeps it all.
      EXPECT_EQ(*id, std::string(*c.stored.as_string()).substr(0, std::string(*c.stored.as_string()).find('\0')));
      EXPECT_EQ(now, c.stored);  // left as it was
    }
  }
}

TEST_F(InstallId, UnwritableRegistryIsARegistryError) {
  // A plain file stands where a directory is needed, so nothing can be created below it, whatever
  // rights the tests run with.
  qv::test::write_bytes(dir_ / "file", std::string("x"));
  setenv("QUORVANTIX_REGISTRY_DIR", (dir_ / "file" / "sub").c_str(), 1);
  const auto id = load_install_id();
  ASSERT_FALSE(id.has_value());
  EXPECT_EQ(id.error().kind, "registry");
  // This wording, not the one about storing, shows that the callback did not get as far as setting
  // a new identifier.
  EXPECT_TRUE(id.error().message.starts_with("레지스트리 키를 열지 못했습니다: ")) << id.error().message;
}

TEST_F(InstallId, ProgramsStartingTogetherEndWithOneIdentifier) {
  constexpr int PROCESSES = 8;
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  std::vector<pid_t> pids;
  for (int p = 0; p < PROCESSES; ++p) {
    const pid_t pid = fork();
    if (pid == 0) {
      // Each child has to close its own copy of the write end; otherwise its read would never see
      // the end of the pipe.
      close(go[1]);
      // Blocks until every write end is closed, which holds the children back until the parent has
      // forked them all.
      char c;
      (void)!read(go[0], &c, 1);
      const auto id = load_install_id();
      qv::test::write_bytes(dir_ / ("out" + std::to_string(p)), id ? *id : std::string("error"));
      // Ends the child at once, so it does not run on into the parent's part of the test or its
      // exit handlers.
      _exit(id ? 0 : 1);
    }
    pids.push_back(pid);
  }
  close(go[0]);
  close(go[1]);
  for (const pid_t pid : pids) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::set<std::string> ids;
  for (int p = 0; p < PROCESSES; ++p) ids.insert(qv::test::read_text(dir_ / ("out" + std::to_string(p))));
  // If all children had failed, each would have written "error" and the set would also have one
  // member; the exit statuses checked above rule that out.
  ASSERT_EQ(ids.size(), 1u);
  EXPECT_EQ(load_install_id().value(), *ids.begin());
}

}  // namespace
