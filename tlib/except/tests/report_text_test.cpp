/*
 * Pins down the text helpers that crash reports are built with, calling them directly on small
 * inputs, with no crash or child process. Size limits count bytes, not characters, so two cases
 * place a multi-byte UTF-8 character across a cut. The time zone test changes the process
 * environment and removes TZ again at its end.
 */
#include "tlib/except/report_text.hpp"

#include <gtest/gtest.h>

#include <regex>

using namespace tlib::except;

TEST(ExceptReportText, ProjectNameKeepsAsciiLettersOnly) {
  EXPECT_EQ(project_name("Quorvantix 2!"), "Quorvantix");
  EXPECT_EQ(project_name("1.2.3"), "");
  EXPECT_EQ(project_name("\xED\x95\x9C\xEA\xB8\x80"), "");
  EXPECT_EQ(fallback_exe_name("Quor vantix"), "Quorvantix.exe");
}

TEST(ExceptReportText, ReplaceLineBreaksTreatsEachCharacterAlone) {
  EXPECT_EQ(replace_line_breaks("a\r\nb\nc\rd", " "), "a  b c d");
}

TEST(ExceptReportText, OneLine) {
  EXPECT_EQ(one_line("one\r\ntwo\nthree"), "one / two / three");
  EXPECT_EQ(one_line("  \t padded \xE3\x80\x80"), "padded");
  EXPECT_EQ(one_line(std::string(300, 'x')), std::string(250, 'x'));
  // The 250th byte falls inside a three-byte character: cut before it.
  const std::string s = std::string(248, 'x') + "\xE2\x82\xAC" + "tail";
  EXPECT_EQ(one_line(s), std::string(248, 'x'));
}

// Input is in milliseconds: 425,000 ms is 425 s, or 7 min 5 s. Hours run on past 24 instead of
// turning into days.
TEST(ExceptReportText, UpTime) {
  EXPECT_EQ(format_up_time(425'000), "00:07:05");
  EXPECT_EQ(format_up_time(100ull * 3'600'000), "100:00:00");
  EXPECT_EQ(format_up_time(0), "00:00:00");
}

TEST(ExceptReportText, LocalTimeForm) {
  EXPECT_TRUE(std::regex_match(format_local_time(), std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")));
}

TEST(ExceptReportText, LocalTimeFollowsTheTimeZone) {
  setenv("TZ", "UTC", 1);
  tzset();
  const std::string utc = format_local_time();
  setenv("TZ", "Etc/GMT-5", 1);  // five hours east
  tzset();
  const std::string east = format_local_time();
  unsetenv("TZ");
  tzset();
  // Offset 11 of "YYYY-MM-DD HH:MM:SS" is the hour. The modulo below covers a change of day: 22 +
  // 5 gives 3.
  auto hour = [](const std::string& t) { return std::stoi(t.substr(11, 2)); };
  EXPECT_EQ((hour(utc) + 5) % 24, hour(east));
}

TEST(ExceptReportText, TruncateAtCharacterBoundary) {
  std::string small(100, 'a');
  truncate_report(small);
  EXPECT_EQ(small.size(), 100u);

  // The mark counts towards the limit: ten bytes too many still end at exactly REPORT_MAX_BYTES,
  // mark included.
  std::string big(REPORT_MAX_BYTES + 10, 'a');
  truncate_report(big);
  EXPECT_EQ(big.size(), REPORT_MAX_BYTES);
  EXPECT_TRUE(big.ends_with(TRUNCATION_MARK));

  // A two-byte character straddles the cut at 61421.
  std::string wide = std::string(61420, 'a') + "\xC3\xA9" + std::string(100, 'b');
  truncate_report(wide);
  EXPECT_EQ(wide, std::string(61420, 'a') + std::string(TRUNCATION_MARK));
}
