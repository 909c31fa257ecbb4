// Report texts built in this process (no sender runs here).
#include "tlib/except/crash_report.hpp"

#include <gtest/gtest.h>
#include <pthread.h>

#include <chrono>
#include <cstring>
#include <regex>

#include "crash_state.hpp"
#include "support/report_parts.hpp"
#include "tlib/except/log_ring.hpp"
#include "tlib/except/module_table.hpp"
#include "tlib/except/report_text.hpp"
#include "tlib/except/system_info.hpp"
#include "tlib/except/thread_start.hpp"

using namespace tlib::except;
using crash_test::header_value;

namespace {

// Passing a config to system_info() is what makes the handler ready: HandledNeedsAReadyHandler
// below sees report_handled() do nothing until this has run. Names are left unscrubbed.
void ready() {
  CrashConfig c;
  c.app_name = "Quorvantix";
  c.app_version = "2.2.0";
  c.scrub_user_names = false;
  system_info(c);
}

// Makes n modules that lie end to end from 0x100000, 0x1000 bytes each, so no two ranges overlap.
// The index comes first in the name and is padded with 'm' to name_length, which gives all names
// the same length and makes the size of a module list easy to work out. A name_length shorter than
// the index would cut digits off and produce equal names.
std::vector<ModuleEntry> modules(std::size_t n, std::size_t name_length) {
  std::vector<ModuleEntry> out;
  for (std::size_t i = 0; i < n; ++i) {
    ModuleEntry e{};
    std::string name = std::to_string(i);
    name.resize(name_length, 'm');
    detail::set_module_name(e, name.c_str());
    e.base = e.bias = 0x100000 + i * 0x1000;
    e.size = 0x1000;
    out.push_back(e);
  }
  return out;
}

}  // namespace

TEST(ExceptCrashReport, HandledReportShape) {
  ready();
  log_line("convert PNG 2 files");
  // The message mixes CR LF and a bare LF. Each break must come out as one " / ", so CR LF counts
  // as a single break and the header value stays on one line.
  const std::string r = build_report("handled", "first\r\nsecond\nthird", "", "", current_thread_id());
  EXPECT_EQ(header_value(r, "exception message"), "first / second / third");
  EXPECT_EQ(header_value(r, "exception type"), "handled");
  EXPECT_EQ(header_value(r, "thread id"), std::to_string(current_thread_id()) + " (main)");
  EXPECT_EQ(r.find("fault location"), std::string::npos);
  // With an empty stack text the thread heading is still written, followed directly by the blank
  // line before the notes.
  EXPECT_TRUE(std::regex_search(r, std::regex("initialization\r\nmain thread \\(\\$[0-9a-f]{4,}\\):\r\n\r\nnotes:\r\n")));
  EXPECT_NE(r.find("\r\nnotes:\r\nconvert PNG 2 files\r\n"), std::string::npos);
  EXPECT_TRUE(std::regex_match(header_value(r, "date/time"), std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")));
  EXPECT_TRUE(std::regex_match(header_value(r, "up time"), std::regex(R"(\d\d:\d\d:\d\d)")));
}

TEST(ExceptCrashReport, LocationAndStackLineBreaks) {
  ready();
  // CR LF, a lone CR and a lone LF are all in the stack text; each must become exactly one CR LF,
  // with no empty lines in between.
  const std::string r = build_report("panic", "m", "a.cpp:1:2", "one\r\ntwo\rthree\nfour", current_thread_id());
  EXPECT_EQ(header_value(r, "fault location"), "a.cpp:1:2");
  EXPECT_NE(r.find("):\r\none\r\ntwo\r\nthree\r\nfour"), std::string::npos);
}

TEST(ExceptCrashReport, OtherThreadsAreNamed) {
  ready();
  std::string r;
  // The report is built inside the worker because the "(main)" or "(qv-worker)" suffix belongs to
  // the thread whose id is passed. The join below must come before r is read, since the lambda
  // writes to it by reference.
  auto t = start_thread("qv-worker", [&] { r = build_report("handled", "m", "", "", current_thread_id()); });
  ASSERT_TRUE(t.has_value());
  pthread_join(*t, nullptr);
  EXPECT_TRUE(std::regex_match(header_value(r, "thread id"), std::regex("[0-9]+ \\(qv-worker\\)")));
  EXPECT_TRUE(std::regex_search(r, std::regex("initialization\r\nthread \\(\\$[0-9a-f]{4,}\\):\r\n")));
}

TEST(ExceptCrashReport, NotesGoFirstWhenTooLong) {
  ready();
  // A module line is 16 hex digits, 2 blanks, 45 name bytes and CR LF: 65 bytes, so 880 of them
  // take 57,200. The 32 notes add 32 * 162 = 5,184 bytes. Both together do not fit, but the
  // modules alone do, so just the notes have to go.
  for (int i = 0; i < 32; ++i) log_line(std::string(160, 'n'));
  detail::apply_module_snapshot(modules(880, 45));  // 880 lines of 65 bytes
  const std::string r = build_report("handled", "m", "", "", current_thread_id());
  EXPECT_LE(r.size(), REPORT_MAX_BYTES);
  EXPECT_EQ(r.find("\r\nnotes:\r\n"), std::string::npos);
  EXPECT_NE(r.find("\r\nmodules:\r\n"), std::string::npos);
  EXPECT_TRUE(r.ends_with(TRUNCATION_MARK));
}

TEST(ExceptCrashReport, ThenTheModules) {
  ready();
  // 1500 lines of 65 bytes are 97,500 bytes, too many even without notes. The module section is
  // then left out as a whole rather than shortened, and the stack text survives in full before the
  // mark.
  detail::apply_module_snapshot(modules(1500, 45));
  const std::string r = build_report("handled", "m", "", "stack line", current_thread_id());
  EXPECT_EQ(r.find("\r\nmodules:\r\n"), std::string::npos);
  EXPECT_TRUE(r.ends_with("stack line" + std::string(TRUNCATION_MARK)));
}

TEST(ExceptCrashReport, ThenTheStackIsCut) {
  ready();
  const std::string r = build_report("handled", "m", "", std::string(70000, 's'), current_thread_id());
  // An exact size, not an upper bound: the stack is cut so that the text plus the truncation mark
  // fills the limit to the byte. The mark therefore counts towards the limit.
  EXPECT_EQ(r.size(), REPORT_MAX_BYTES);
  EXPECT_TRUE(r.ends_with(std::string(100, 's') + std::string(TRUNCATION_MARK)));
}

// No install() has run here, so no thread would take the report. The call must come back without
// waiting for one; the 500 ms only leave room for a slow machine.
TEST(ExceptCrashReport, QueueWithoutSenderReturnsAtOnce) {
  ready();
  const auto start = std::chrono::steady_clock::now();
  queue_report("dropped");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
}

// Needs a process in which no earlier test has called ready(), because both the config and the
// counter are process-wide. With a handler already set, the first call would count and the 0 would
// not hold.
TEST(ExceptCrashReport, HandledNeedsAReadyHandler) {
  report_handled("nobody listens");  // before system_info: nothing, not even the counter
  EXPECT_EQ(detail::crash_state().report_counter.load(), 0u);
  ready();
  report_handled("counted");
  EXPECT_EQ(detail::crash_state().report_counter.load(), 1u);
}

TEST(ExceptCrashReport, LogReport) {
  ready();
  // The third value of an entry is its repeat count: 1 prints nothing extra, 3 prints "(x3)". The
  // second argument is the number of dropped lines, shown as a last line. The first entry's text
  // also serves as the exception message, and no thread heading appears.
  const std::string r = build_log_report({{"worker", "started", 1}, {"worker", "retry", 3}}, 2);
  EXPECT_EQ(header_value(r, "exception message"), "started");
  EXPECT_EQ(header_value(r, "exception type"), "log");
  EXPECT_NE(r.find("initialization\r\n\r\nlog:\r\nworker  started\r\nworker  retry (x3)\r\ntlib: log lines dropped (2)\r\n"),
            std::string::npos)
      << r;
}

TEST(ExceptCrashReport, CapturedStackNamesThisProgram) {
  // The table is filled first so that the captured addresses can be given as an offset and a
  // module name.
  refresh_module_table();
  const std::string s = capture_stack_text(0);
  EXPECT_TRUE(std::regex_search(s, std::regex("^[0-9A-F]{16} \\+[0-9A-F]{8,} tlib_except_crash_report_test\r\n")));
}

TEST(ExceptGpuDriver, Names) {
  using tlib::except::detail::is_gpu_driver_module;
  EXPECT_TRUE(is_gpu_driver_module("libnvidia-glcore.so.525.147.05"));
  EXPECT_TRUE(is_gpu_driver_module("LIBNVIDIA-EGLCORE.SO"));
  EXPECT_TRUE(is_gpu_driver_module("iris_dri.so"));
  EXPECT_TRUE(is_gpu_driver_module("libGLX_nvidia.so.0"));
  // The driver prefix counts only at the start of the name, so finding it further in is no match.
  // The comparison ignores case, as the EGLCORE name above shows.
  EXPECT_FALSE(is_gpu_driver_module("libfoo-libnvidia-.so"));
  EXPECT_FALSE(is_gpu_driver_module("\xC3\xA9libnvidia-x.so"));
  EXPECT_FALSE(is_gpu_driver_module("libc.so.6"));
}

TEST(ExceptStackWords, TextHeuristic) {
  // Takes a literal of exactly 8 characters; the ninth array element is its closing zero, which is
  // not copied. memcpy avoids reading a char array through a pointer to a wider type.
  auto word = [](const char (&bytes)[9]) {
    std::uint64_t v;
    std::memcpy(&v, bytes, 8);
    return v;
  };
  using tlib::except::detail::looks_like_text;
  EXPECT_TRUE(looks_like_text(word("abcdefgh")));
  // The limit for single bytes lies between these two lines: 5 printable bytes of 8 are text, 4 of
  // 8 are not. The first UTF-16 word below also has just 4 printable bytes, so it passes by a
  // separate count over its four 16-bit units.
  EXPECT_TRUE(looks_like_text(word("abcde\x01\x02\x03")));
  EXPECT_FALSE(looks_like_text(word("abcd\x01\x02\x03\x04")));
  EXPECT_TRUE(looks_like_text(word("A\0B\0C\0D\0")));      // UTF-16
  EXPECT_TRUE(looks_like_text(word("A\0B\0C\0\x01\0")));  // three of four printable
  // On a little-endian machine the bytes are 78 56 34 12 FE 7F 00 00: three printable ones of 8,
  // and no 16-bit unit that is a printable character. Pointers like this are common on a stack and
  // must not be taken for text.
  EXPECT_FALSE(looks_like_text(0x00007FFE12345678ull));
  EXPECT_FALSE(looks_like_text(0));
}
