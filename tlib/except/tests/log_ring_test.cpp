/*
 * Checks how log_line() cuts and cleans a line, how log_ring_lines() returns the kept ones, and
 * which parts of a path scrub_user_name() replaces. The ring belongs to the whole process and
 * nothing here empties it, so tests that expect an exact list need a process in which nothing was
 * logged before. The scrub cases steer the function through environment variables, which also stay
 * set after a case.
 */
#include "tlib/except/log_ring.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace tlib::except;

TEST(ExceptLogRing, LongLineIsCutToTheSlotSize) {
  log_line(std::string(200, 'a'));
  const auto lines = log_ring_lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], std::string(160, 'a'));
}

// The first byte of the character would still fit as byte 160, but its second would not. The cut
// moves back to 159 bytes instead of leaving half a character.
TEST(ExceptLogRing, CutNeverSplitsACharacter) {
  // Bytes 160 and 161 (1-based) are one two-byte character.
  log_line(std::string(159, 'a') + "\xC3\xA9" + "tail");
  const auto lines = log_ring_lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], std::string(159, 'a'));
}

TEST(ExceptLogRing, ControlCharactersBecomeBlanks) {
  log_line("a\tb\nc\x01");
  EXPECT_EQ(log_ring_lines(), std::vector<std::string>{"a b c "});
}

TEST(ExceptLogRing, KeepsTheLast32LinesOldestFirst) {
  for (int i = 1; i <= 40; ++i) log_line("line " + std::to_string(i));
  const auto lines = log_ring_lines();
  ASSERT_EQ(lines.size(), 32u);
  EXPECT_EQ(lines.front(), "line 9");
  EXPECT_EQ(lines.back(), "line 40");
}

TEST(ExceptLogRing, FewLinesAreAllShown) {
  for (int i = 1; i <= 5; ++i) log_line("n" + std::to_string(i));
  EXPECT_EQ(log_ring_lines(), (std::vector<std::string>{"n1", "n2", "n3", "n4", "n5"}));
}

TEST(ExceptLogRing, InvalidBytesAreReplacedWhenRead) {
  // The literal is split because "e" is a hex digit and would otherwise become part of the \xFF
  // escape. The one bad byte comes back as the three bytes of U+FFFD.
  log_line("ok\xFF" "end");
  EXPECT_EQ(log_ring_lines(), std::vector<std::string>{"ok\xEF\xBF\xBD" "end"});
}

// A null home or user means that the variable is unset for the case, not empty.
struct ScrubCase {
  const char* home;
  const char* user;
  const char* input;
  const char* expected;
};

class ExceptScrub : public ::testing::TestWithParam<ScrubCase> {};

TEST_P(ExceptScrub, ReplacesTheUsersPlaces) {
  const ScrubCase& c = GetParam();
  // Removed so that values from the machine running the test cannot affect the result.
  unsetenv("USERPROFILE");
  unsetenv("USERNAME");
  if (c.home) setenv("HOME", c.home, 1); else unsetenv("HOME");
  if (c.user) setenv("USER", c.user, 1); else unsetenv("USER");
  EXPECT_EQ(scrub_user_name(c.input), c.expected);
}

// In the first case the whole home path becomes %USER%. In the second the home lies elsewhere, so
// just the name behind /home/, /media/ and /run/media/ is replaced.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExceptScrub,
    ::testing::Values(
        ScrubCase{"/home/kim", "kim", "at /home/kim/src/a.cpp", "at %USER%/src/a.cpp"},
        ScrubCase{"/srv/users/kim", "kim", "/home/kim/x and /media/kim/usb and /run/media/kim/d",
                  "/home/%USER%/x and /media/%USER%/usb and /run/media/%USER%/d"},
        ScrubCase{"/srv/u/kim", "kim", "C:\\Users\\kim\\Desktop", "C:\\Users\\%USER%\\Desktop"},
        // A one-letter name is left alone, and so is a home shorter than 4 bytes.
        ScrubCase{"/ab", "k", "/home/k/x /ab/y", "/home/k/x /ab/y"},
        // Case matters.
        ScrubCase{"/home/kim", "kim", "/HOME/KIM/x /home/Kim/y", "/HOME/KIM/x /home/Kim/y"},
        // Without a user name only the home step applies.
        ScrubCase{"/home/kim", nullptr, "/home/kim/a /media/kim/b", "%USER%/a /media/kim/b"}));

// The folder is recognised by the numeric user id, so this expects a replacement without setting
// HOME or USER.
TEST(ExceptScrub, RuntimeFolderByUid) {
  const std::string dir = "/run/user/" + std::to_string(getuid()) + "/quorvantix/s";
  EXPECT_EQ(scrub_user_name(dir), "/run/user/%USER%/quorvantix/s");
}
