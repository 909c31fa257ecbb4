/*
 * Checks the fixed text blocks that surround the exception message in a crash report, and the
 * record of them that is kept for the process. Most tests call make_system_info, which builds a
 * fresh value from a config. The last one uses system_info, whose record is shared by the whole
 * process, so no other test here may create it first.
 */
#include "tlib/except/system_info.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

using namespace tlib::except;

namespace {
CrashConfig config() {
  CrashConfig c;
  c.app_name = "Quorvantix";
  c.app_version = "2.2.0";
  c.app_language = "de";
  return c;
}
}  // namespace

// The version is filled up to four parts, 2.2.0 becoming 2.2.0.0. The block ends right after the
// message label, so that the message can be appended. The executable line holds the name of this
// test binary and changes with it.
TEST(ExceptSystemInfo, HeadLines) {
  const SystemInfo info = make_system_info(config());
  EXPECT_TRUE(info.head_text.starts_with("executable        : tlib_except_system_info_test\r\n"));
  EXPECT_NE(info.head_text.find("\r\nversion           : 2.2.0.0\r\n"), std::string::npos);
  EXPECT_NE(info.head_text.find("\r\napplication       : Quorvantix\r\n"), std::string::npos);
  EXPECT_NE(info.head_text.find("\r\ncompiled with     : "), std::string::npos);
  EXPECT_TRUE(info.head_text.ends_with("\r\nexception message : "));
}

TEST(ExceptSystemInfo, ApplicationLine) {
  // CR and LF each become one space, hence the two spaces below. A name of blanks alone drops the
  // line.
  CrashConfig c = config();
  c.app_name = "Quor\r\nvantix";
  EXPECT_NE(make_system_info(c).head_text.find("application       : Quor  vantix\r\n"), std::string::npos);
  c.app_name = "  ";
  EXPECT_EQ(make_system_info(c).head_text.find("application"), std::string::npos);
}

TEST(ExceptSystemInfo, SystemLines) {
  setenv("LANG", "de_DE.UTF-8", 1);
  // Both variables take precedence over LANG in POSIX, so either one would hide the value set
  // above.
  unsetenv("LC_ALL");
  unsetenv("LC_MESSAGES");
  CrashConfig c = config();
  c.debug_build = true;
  const SystemInfo info = make_system_info(c);
  const std::string& s = info.system_text;
  // These two leading line breaks are four bytes, which is why the label loop below starts at
  // position 4.
  EXPECT_TRUE(s.starts_with("\r\n\r\noperating system  : "));
  EXPECT_NE(s.find("system language   : de-DE\r\n"), std::string::npos);
  EXPECT_NE(s.find("app language      : de\r\n"), std::string::npos);
  EXPECT_NE(s.find("processors        : "), std::string::npos);
  EXPECT_NE(s.find(" MB (free/total)\r\n"), std::string::npos);
  EXPECT_NE(s.find("process id        : " + std::to_string(getpid()) + "\r\n"), std::string::npos);
  EXPECT_NE(s.find("build             : debug\r\n"), std::string::npos);
  EXPECT_TRUE(s.ends_with("report format     : 2\r\n"));
  // Every label is padded to 18 characters.
  for (std::size_t pos = 4; pos < s.size(); pos = s.find("\r\n", pos) + 2) EXPECT_EQ(s.substr(pos + 18, 2), ": ");
}

TEST(ExceptSystemInfo, EmptyLanguageLeavesItsLineOut) {
  CrashConfig c = config();
  c.app_language = " ";
  EXPECT_EQ(make_system_info(c).system_text.find("app language"), std::string::npos);
  EXPECT_NE(make_system_info(c).system_text.find("build             : release\r\n"), std::string::npos);
}

TEST(ExceptSystemInfo, CallstackPseudoFrame) {
  EXPECT_EQ(make_system_info(config()).callstack_text,
            "\r\ncallstack:\r\nQuorvantix.exe    Quorvantix    initialization\r\n");
}

// Order matters: the form without arguments gives null until a config has been passed once. Later
// configs are ignored, so "Other" never shows up.
TEST(ExceptSystemInfo, ProcessRecordIsBuiltOnce) {
  EXPECT_EQ(system_info(), nullptr);
  const SystemInfo& first = system_info(config());
  CrashConfig other = config();
  other.app_name = "Other";
  const SystemInfo& second = system_info(other);
  EXPECT_EQ(&first, &second);
  EXPECT_EQ(second.config.app_name, "Quorvantix");
  EXPECT_EQ(system_info(), &first);
}
