// Real crashes of a child process that installed the crash handler; the reports come through
// the crash-box stand-in, which gets the report's path.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <optional>

#include "support/child.hpp"
#include "support/report_parts.hpp"

using namespace crash_test;

namespace {

// One way to crash and what its report must say. Messages and codes are compared by their start,
// because offsets and addresses differ from run to run.
struct CrashCase {
  const char* mode;
  int signal;
  const char* head;      // the "exception message" value starts with this
  const char* code;      // "exception code" starts with this
  const char* function;  // a frame of the call stack resolves to it
  int frame;             // at this index, or -1 for any of them
};

// GoogleTest finds this by the argument's type and prints the mode instead of the bytes of the
// struct.
void PrintTo(const CrashCase& c, std::ostream* os) { *os << c.mode; }

class ExceptNativeCrash : public ::testing::TestWithParam<CrashCase> {};

// Owns copies of everything read, so it stays valid after the temporary folder of the run is gone.
struct CrashRun {
  ChildResult result;
  std::vector<std::string> reports;
  std::string box_output;
};

// Runs the child in one crash mode with a fresh TMPDIR and names the helper as its crash box. The
// helper writes what it was given to box.txt, from which the reports are split out. The file has
// to be read before tmp goes out of scope. count is passed on as the child's last argument; here
// only many-modules sets it.
CrashRun crash(const char* mode, std::map<std::string, std::string> env = {}, const char* count = "1") {
  qv::test::TempDir tmp;
  const fs::path out = tmp / "box.txt";
  env["TMPDIR"] = tmp.path().string();
  env["QV_CRASH_BOX"] = QV_CRASH_BOX_HELPER;
  env["QV_CRASHBOX_OUT"] = out.string();
  CrashRun run;
  run.result = run_child({QV_CRASH_CHILD, mode, count}, env);
  run.box_output = qv::test::read_text(out);
  run.reports = box_reports(run.box_output);
  return run;
}

}  // namespace

TEST_P(ExceptNativeCrash, ReportsAndEndsWithTheSignal) {
  const CrashCase& c = GetParam();
  const CrashRun run = crash(c.mode);
  // The process must still die from its own signal after the report, so that a parent or a shell
  // sees the true cause.
  EXPECT_TRUE(run.result.signaled) << run.result.err;
  EXPECT_EQ(run.result.signal, c.signal) << run.result.err;
  ASSERT_EQ(run.reports.size(), 1u) << run.box_output << run.result.err;
  const std::string& r = run.reports[0];

  EXPECT_TRUE(r.starts_with("executable        : crash_child\r\n")) << r;
  EXPECT_EQ(header_value(r, "version"), "2.2.0.0");
  EXPECT_EQ(header_value(r, "application"), "Quorvantix");
  EXPECT_TRUE(header_value(r, "exception message").starts_with(c.head)) << header_value(r, "exception message");
  EXPECT_EQ(header_value(r, "process id"), std::to_string(run.result.pid));
  EXPECT_EQ(header_value(r, "report format"), "2");
  EXPECT_EQ(header_value(r, "exception type"), "native");
  EXPECT_TRUE(header_value(r, "exception code").starts_with(c.code)) << header_value(r, "exception code");
  EXPECT_TRUE(std::regex_match(header_value(r, "fault address"), std::regex("[0-9A-F]{16}")));
  EXPECT_NE(r.find("\r\n\r\ncallstack:\r\nQuorvantix.exe    Quorvantix    initialization\r\n"), std::string::npos);
  EXPECT_NE(r.find("\r\nnotes:\r\nconvert PNG 3 files\r\n"), std::string::npos);
  EXPECT_NE(r.find("\r\nmodules:\r\n"), std::string::npos);
  EXPECT_TRUE(std::regex_search(r, std::regex("\r\n[0-9A-F]{16}  crash_child\r\n")));
  EXPECT_TRUE(std::regex_search(r, std::regex("\r\n[0-9A-F]{16}  libc\\.so\\.6\r\n")));
  // Every line ends in CR LF.
  for (std::size_t i = 0; i < r.size(); ++i) {
    if (r[i] == '\n') {
      ASSERT_TRUE(i > 0 && r[i - 1] == '\r') << "bare LF at " << i;
    }
  }

  // Frames are checked by function and not by address: each offset in crash_child is looked up in
  // the program file. Frames of other modules are skipped but keep their index, so c.frame counts
  // from the top of the whole stack.
  const std::vector<Frame> frames = call_stack(r);
  ASSERT_FALSE(frames.empty()) << r;
  bool found = false;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    if (frames[i].module != "crash_child") continue;
    // Frame 0 is the faulting instruction itself. Later frames are return addresses, which point
    // behind the call and may already lie in the next function; the last argument tells the two
    // apart.
    const std::string fn = function_at(QV_CRASH_CHILD, frames[i].offset, i > 0);
    if (fn == c.function && (c.frame < 0 || static_cast<int>(i) == c.frame)) found = true;
  }
  EXPECT_TRUE(found) << "no frame resolves to " << c.function << "\n" << r;
}

// abort, sys and throw use -1 because library frames lie above the crashing function and their
// number is not fixed. segv-exec expects index 1, since frame 0 is the bad jump target, which
// belongs to no module. stack-overflow arrives as a plain SIGSEGV, yet must get a message of its
// own.
INSTANTIATE_TEST_SUITE_P(
    Signals, ExceptNativeCrash,
    ::testing::Values(
        CrashCase{"segv-read", SIGSEGV, "Segmentation Fault in crash_child + ", "SIGSEGV (11) SEGV_MAPERR", "crash_read", 0},
        CrashCase{"segv-write", SIGSEGV, "Segmentation Fault in crash_child + ", "SIGSEGV (11) SEGV_MAPERR", "crash_write", 0},
        CrashCase{"segv-exec", SIGSEGV, "Segmentation Fault in (unknown module) (execute)", "SIGSEGV (11)", "crash_exec", 1},
        CrashCase{"bus", SIGBUS, "Bus Error in crash_child + ", "SIGBUS (7) BUS_ADRERR", "crash_bus", 0},
        CrashCase{"fpe", SIGFPE, "Integer Divide by Zero in crash_child + ", "SIGFPE (8) FPE_INTDIV", "crash_fpe", 0},
        CrashCase{"ill", SIGILL, "Illegal Instruction in crash_child + ", "SIGILL (4)", "crash_ill", 0},
        CrashCase{"abort", SIGABRT, "Abort in libc.so.6 + ", "SIGABRT (6)", "crash_abort", -1},
        CrashCase{"trap", SIGTRAP, "Trace Trap in crash_child + ", "SIGTRAP (5) SI_KERNEL", "crash_trap", 0},
        CrashCase{"sys", SIGSYS, "Bad System Call in libc.so.6 + ", "SIGSYS (31) SI_TKILL", "crash_sys", -1},
        CrashCase{"stack-overflow", SIGSEGV, "Stack Overflow in crash_child + ", "SIGSEGV (11)", "crash_recurse", 0},
        CrashCase{"throw", SIGABRT, "C++ Exception in ", "std::terminate", "crash_throw", -1}),
    [](const auto& info) {
      // GoogleTest allows only letters, digits and underscores in these names, so "segv-read"
      // becomes "segv_read".
      std::string n = info.param.mode;
      for (char& ch : n) {
        if (ch == '-') ch = '_';
      }
      return n;
    });

TEST(ExceptNativeCrashDetails, WriteToLowAddress) {
  const CrashRun run = crash("segv-write");
  ASSERT_EQ(run.reports.size(), 1u) << run.result.err;
  const std::string& r = run.reports[0];
  EXPECT_TRUE(header_value(r, "exception message").ends_with(" (write)"));
  // The child writes to address 0x10. Nothing is mapped there, hence the region "free".
  EXPECT_EQ(header_value(r, "fault operand"), "0000000000000010");
  EXPECT_EQ(header_value(r, "fault region"), "free");
  // The 20 blanks line the further rows up with the first value: "registers" padded to 18
  // characters, then a colon and a blank.
  EXPECT_TRUE(std::regex_search(r, std::regex("registers         : rip=[0-9A-F]{16} rsp=[0-9A-F]{16} rbp=[0-9A-F]{16}\r\n"
                                              " {20}rax=[0-9A-F]{16} rcx=[0-9A-F]{16} rdx=[0-9A-F]{16}\r\n"
                                              " {20}rbx=[0-9A-F]{16} rsi=[0-9A-F]{16} rdi=[0-9A-F]{16}\r\n")));
  EXPECT_EQ(header_value(r, "stack read"), "4096");
  EXPECT_NE(r.find("\r\nstack:\r\nrsp+0000  "), std::string::npos);
  EXPECT_NE(r.find("\r\nmain thread ($"), std::string::npos);
}

TEST(ExceptNativeCrashDetails, ReadFaultSaysRead) {
  const CrashRun run = crash("segv-read");
  ASSERT_EQ(run.reports.size(), 1u);
  EXPECT_TRUE(header_value(run.reports[0], "exception message").ends_with(" (read)"));
}

TEST(ExceptNativeCrashDetails, JumpThroughNullKeepsTheCallersFrame) {
  const CrashRun run = crash("segv-exec");
  ASSERT_EQ(run.reports.size(), 1u);
  const std::string& r = run.reports[0];
  // At address 0 there is no unwind info, so the walk cannot start the usual way. The call has
  // just pushed its return address, which makes [rsp] the caller. The report states this
  // assumption, because the frames after it depend on it.
  EXPECT_NE(r.find("tlib: frame 2+ assumes [rsp] is the return address (execute fault, no unwind info)\r\n"),
            std::string::npos);
  const auto frames = call_stack(r);
  // Frame 0 is the null target, frame 1 the caller and frame 2 main, so at least three are needed
  // before indexing.
  ASSERT_GE(frames.size(), 3u);
  EXPECT_EQ(frames[0].module, "(unknown module)");
  // Below the caller, the walk goes on through main.
  EXPECT_EQ(function_at(QV_CRASH_CHILD, frames[2].offset, true), "main");
}

TEST(ExceptNativeCrashDetails, StackOverflowOnAHelperThread) {
  const CrashRun run = crash("stack-overflow");
  ASSERT_EQ(run.reports.size(), 1u) << run.result.err;
  const std::string& r = run.reports[0];
  // The overflow happens away from the main thread, so the heading must be the plain "thread" one.
  // The second check is needed to rule out a main thread heading elsewhere in the report.
  EXPECT_NE(r.find("\r\nthread ($"), std::string::npos);
  EXPECT_EQ(r.find("main thread ($"), std::string::npos);
  EXPECT_TRUE(header_value(r, "fault region").starts_with("reserved ")) << header_value(r, "fault region");
  EXPECT_EQ(call_stack(r).size(), 48u);  // the deep recursion is cut at 48 lines
}

TEST(ExceptNativeCrashDetails, UncaughtExceptionNamesItself) {
  const CrashRun run = crash("throw");
  ASSERT_EQ(run.reports.size(), 1u);
  // The type and the text of the exception are both kept, although the signal is only a SIGABRT.
  EXPECT_NE(run.reports[0].find("\r\ntlib: uncaught exception std::runtime_error: boom\r\n"), std::string::npos);
  // The runtime's own terminate handler still ran after ours.
  EXPECT_NE(run.result.err.find("terminate called after throwing"), std::string::npos);
}

TEST(ExceptNativeCrashDetails, CrashBoxGetsModeAndReportPath) {
  const CrashRun run = crash("fpe");
  // The path holds a folder with a number behind the app name and a file named after a process.
  // The second group must be the id of the crashed child, not of the box or a helper process.
  const std::regex args("=== box argc=3 \\[/crashbox\\] \\[(.*)/Quorvantix-[0-9]+/crash-([0-9]+)\\.txt\\] bytes=[0-9]+");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(run.box_output, m, args)) << run.box_output;
  EXPECT_EQ(m[2].str(), std::to_string(run.result.pid));
}

TEST(ExceptNativeCrashDetails, ReportFileIsGoneOnceTheBoxClosed) {
  // A native crash and a panic are both tried, as each has to clean up its file.
  for (const char* mode : {"segv-write", "panic"}) {
    qv::test::TempDir tmp;
    const fs::path out = tmp / "box.txt";
    const ChildResult r = run_child({QV_CRASH_CHILD, mode},
                                    {{"TMPDIR", tmp.path().string()}, {"QV_CRASH_BOX", QV_CRASH_BOX_HELPER},
                                     {"QV_CRASHBOX_OUT", out.string()}});
    EXPECT_TRUE(r.signaled) << mode << r.err;
    // Without this the test would also pass if no report file had ever been written.
    ASSERT_EQ(box_reports(qv::test::read_text(out)).size(), 1u) << mode;  // the box did read it
    const fs::path root = tmp / ("Quorvantix-" + std::to_string(getuid()));
    ASSERT_TRUE(fs::is_directory(root)) << mode;
    // The folder itself may stay; each file left in it is a failure of its own.
    for (const auto& e : fs::directory_iterator(root)) ADD_FAILURE() << mode << " left " << e.path();
  }
}

namespace {
// The file gives kB, so the shift by 10 makes MiB: 16384000 kB gives 16000. stoull skips the
// blanks before the number and stops at the unit. Checking for the colon keeps a key from matching
// a longer one that starts the same. A missing key gives nullopt.
std::optional<std::uint64_t> meminfo_mib(std::string_view key) {
  std::ifstream in("/proc/meminfo");
  std::string l;
  while (std::getline(in, l))
    if (l.starts_with(key) && l[key.size()] == ':') return std::stoull(l.substr(key.size() + 1)) >> 10;
  return std::nullopt;
}
}  // namespace

TEST(ExceptNativeCrashDetails, PhysicalMemoryShowsAvailableMemory) {
  // Measured on both sides of the run, since the child takes its own reading somewhere in between.
  const auto before = meminfo_mib("MemAvailable");
  const CrashRun run = crash("segv-read");
  const auto after = meminfo_mib("MemAvailable");
  const auto free_now = meminfo_mib("MemFree");
  ASSERT_TRUE(before && after && free_now);
  ASSERT_EQ(run.reports.size(), 1u) << run.result.err;
  std::smatch m;
  const std::string value = header_value(run.reports[0], "physical memory");
  ASSERT_TRUE(std::regex_match(value, m, std::regex("([0-9]+)/([0-9]+) MB \\(free/total\\)"))) << value;
  const long long shown = std::stoll(m[1].str());
  // Other work on the machine moves the figure a little while the child runs.
  constexpr long long SLACK_MIB = 256;
  EXPECT_GE(shown, static_cast<long long>(std::min(*before, *after)) - SLACK_MIB) << value;
  EXPECT_LE(shown, static_cast<long long>(std::max(*before, *after)) + SLACK_MIB) << value;
  EXPECT_LE(shown, std::stoll(m[2].str()));
  // Tells available memory from merely free memory, which is possible only when the two are far
  // apart, here by more than 1024 MiB. With 2000 free and 8000 available, the figure shown must be
  // above 2256.
  if (*after > *free_now + 4 * SLACK_MIB) {
    EXPECT_GT(shown, static_cast<long long>(*free_now) + SLACK_MIB) << value;
  }
}

TEST(ExceptNativeCrashDetails, NoBoxWithoutAProgram) {
  qv::test::TempDir tmp;
  // No QV_CRASH_BOX is passed. The child must still end with its own signal instead of failing or
  // waiting.
  const ChildResult r = run_child({QV_CRASH_CHILD, "segv-write"}, {{"TMPDIR", tmp.path().string()}});
  EXPECT_TRUE(r.signaled);
  EXPECT_EQ(r.signal, SIGSEGV);
}

TEST(ExceptNativeCrashDetails, FatalAbortIsReportedOnceAsPanic) {
  const CrashRun run = crash("panic");
  EXPECT_TRUE(run.result.signaled);
  EXPECT_EQ(run.result.signal, SIGABRT);
  // One box for the panic report; the abort that follows makes no native report.
  ASSERT_EQ(run.reports.size(), 1u) << run.box_output;
  const std::string& r = run.reports[0];
  EXPECT_EQ(header_value(r, "exception message"), "panic: the sky fell");
  EXPECT_EQ(header_value(r, "exception type"), "panic");
  // The column is part of the location; the path before the file name depends on the build and is
  // left open.
  EXPECT_TRUE(std::regex_match(header_value(r, "fault location"), std::regex(".*crash_child\\.cpp:[0-9]+:[0-9]+")));
  EXPECT_TRUE(std::regex_search(header_value(r, "thread id"), std::regex("^[0-9]+ \\(main\\)$")));
  bool found = false;
  for (const Frame& f : call_stack(r)) {
    // Unlike after a signal, no frame here is a faulting instruction, so all offsets are looked up
    // as return addresses.
    if (f.module == "crash_child" && function_at(QV_CRASH_CHILD, f.offset, true) == "crash_panic") found = true;
  }
  EXPECT_TRUE(found) << r;
  // The default hook still printed the abort.
  EXPECT_NE(run.result.err.find("fatal abort at "), std::string::npos);
}

TEST(ExceptNativeCrashDetails, FaultInAnUnloadedLibrary) {
  // The child gets the library's path through the environment. The fault address lies where the
  // library was, so no loaded module matches and the name has to come from the unload trace.
  const CrashRun run = crash("unloaded", {{"QV_FAKE_DRIVER", QV_FAKE_GPU_DRIVER}});
  EXPECT_TRUE(run.result.signaled);
  ASSERT_EQ(run.reports.size(), 1u) << run.result.err;
  const std::string& r = run.reports[0];
  EXPECT_TRUE(header_value(r, "exception message").starts_with("Segmentation Fault in (unknown module) (execute)"));
  EXPECT_TRUE(std::regex_match(header_value(r, "fault unloaded"),
                               std::regex("libnvidia-qvtest\\.so \\+[0-9A-F]{8} ts=[0-9A-F]{8} sum=[0-9A-F]{8}")))
      << r;
  // The section lists base, size and the running number, which is #0 for the first unload of the
  // process.
  EXPECT_TRUE(std::regex_search(r, std::regex("\r\nunloaded:\r\n[0-9A-F]{16}  [0-9A-F]{8}  #0  ts=[0-9A-F]{8} sum=[0-9A-F]{8}  "
                                              "libnvidia-qvtest\\.so\r\n")))
      << r;
}

TEST(ExceptNativeCrashDetails, StackSectionGivesWayToTheModuleList) {
  // 700 names of 43 bytes: the list's reserve leaves too little room for a full stack section
  // (about 25 KB), but enough for the notes.
  const CrashRun run = crash("many-modules", {}, "700");
  ASSERT_EQ(run.reports.size(), 1u) << run.result.err;
  const std::string& r = run.reports[0];
  EXPECT_LE(r.size(), 61440u);
  EXPECT_EQ(r.find("\r\nstack:\r\n"), std::string::npos);
  // The omission is stated in the report, so an absent section is not mistaken for a stack that
  // could not be read. The "stack read" header also stays, as the last check shows.
  EXPECT_NE(r.find("tlib: stack section dropped (report size limit)\r\n"), std::string::npos);
  EXPECT_NE(r.find("\r\nmodules:\r\n"), std::string::npos);
  EXPECT_NE(header_value(r, "stack read"), "<missing>");
}
