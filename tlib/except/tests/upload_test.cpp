// The upload: the multipart body byte for byte, the request, its errors, and reports of real
// child processes reaching a loopback server (or not, when it is down).
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <csignal>
#include <regex>

#include "support/child.hpp"
#include "support/report_parts.hpp"
#include "tlib/except/log_ring.hpp"
#include "tlib/except/report_sender.hpp"
#include "tlib/except/report_text.hpp"

using namespace crash_test;
using namespace tlib::except;

namespace {

// Language and URL are left at their defaults; tests that send something set report_url
// themselves.
CrashConfig config() {
  CrashConfig c;
  c.app_name = "Quorvantix";
  c.app_version = "2.2.0";
  c.report_user_agent = "Mozilla/5.0 (Windows NT 10.0; Win64; x64)";
  return c;
}

// Finds a loopback port that refuses connections. The zeroed port field lets the kernel choose a
// free one, getsockname reads it back, and closing the socket without ever listening leaves nobody
// there to accept.
int refused_port() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  close(s);
  return ntohs(a.sin_port);
}

// Takes the boundary out of the captured request head, where lines end in a bare newline. Gives an
// empty string when the header is absent or has another form, which then makes report_in fail too.
std::string boundary_of(const std::string& head) {
  std::smatch m;
  static const std::regex ct("Content-Type: multipart/form-data; boundary=(----TLibExcept[0-9a-f]{32})\n");
  return std::regex_search(head, m, ct) ? m[1].str() : "";
}

// The report inside an upload body, or "<bad body>" when the fixed parts are not as they must be.
std::string report_in(const std::string& body, const std::string& b) {
  const std::string head = "--" + b + "\r\nContent-Disposition: form-data; name=\"MailSubject\"\r\n\r\nbug report\r\n--" + b +
                           "\r\nContent-Disposition: form-data; name=\"MailBody\"\r\n\r\nQuorvantix 2.2.0.0\r\n--" + b +
                           "\r\nContent-Disposition: form-data; name=\"BugReport\"; filename=\"bugreport.txt\"\r\n"
                           "Content-Type: application/octet-stream\r\n\r\n";
  const std::string tail = "\r\n--" + b + "--\r\n";
  // The length check covers a body so short that head and tail would overlap; the subtraction
  // below would then wrap around.
  if (!body.starts_with(head) || !body.ends_with(tail) || body.size() < head.size() + tail.size()) return "<bad body>";
  return body.substr(head.size(), body.size() - head.size() - tail.size());
}

}  // namespace

// Each delimiter is "--" plus the boundary, which itself begins with four dashes. The line break
// before the closing delimiter belongs to the multipart framing, not to the report, which ends at
// "line two".
TEST(ExceptUploadBody, ByteForByte) {
  const std::string b = "----TLibExcept0123456789abcdef0123456789abcdef";
  const std::string expected =
      "--" + b + "\r\n" "Content-Disposition: form-data; name=\"MailSubject\"\r\n\r\n" "bug report\r\n"
      "--" + b + "\r\n" "Content-Disposition: form-data; name=\"MailBody\"\r\n\r\n" "Quorvantix 2.2.0.0\r\n"
      "--" + b + "\r\n" "Content-Disposition: form-data; name=\"BugReport\"; filename=\"bugreport.txt\"\r\n"
      "Content-Type: application/octet-stream\r\n\r\n" "line one\r\nline two\r\n"
      "--" + b + "--\r\n";
  EXPECT_EQ(build_upload_body(config(), b, "line one\r\nline two"), expected);
}

TEST(ExceptUploadBody, EmptyAndSizedReports) {
  const std::string b = make_boundary();
  const std::string empty = build_upload_body(config(), b, "");
  EXPECT_NE(empty.find("Content-Type: application/octet-stream\r\n\r\n\r\n--" + b + "--\r\n"), std::string::npos);
  // The same boundary is used throughout, so sizes differ by content alone: 1000 bytes of report
  // add exactly 1000. In the case below, a name of 2000 characters replaces the 10 of
  // "Quorvantix", which also shows that the name stands in the body once and is not shortened.
  EXPECT_EQ(build_upload_body(config(), b, std::string(1000, 'r')).size(), empty.size() + 1000);
  CrashConfig long_name = config();
  long_name.app_name = std::string(2000, 'Q');
  EXPECT_EQ(build_upload_body(long_name, b, "").size(), empty.size() + 2000 - 10);
}

// A bare host becomes a full https address. An empty host stays empty instead of turning into an
// address without a host.
TEST(ExceptUploadBody, Endpoint) {
  EXPECT_EQ(report_endpoint("reports.example.org"), "https://reports.example.org/except.php");
  EXPECT_EQ(report_endpoint(""), "");
}

// The field is appended to what the body already holds; the leading "x" must survive.
TEST(ExceptUploadBody, FormField) {
  std::string body = "x";
  add_form_field(body, "B", "n", "v");
  EXPECT_EQ(body, "x--B\r\nContent-Disposition: form-data; name=\"n\"\r\n\r\nv\r\n");
}

TEST(ExceptUploadBody, BoundaryIsTheTimeInNanoseconds) {
  const std::string a = make_boundary(), b = make_boundary();
  EXPECT_TRUE(std::regex_match(a, std::regex("----TLibExcept[0-9a-f]{32}")));
  // 14 characters of prefix plus 32 hexadecimal digits. Two boundaries made one right after the
  // other must still differ.
  EXPECT_EQ(a.size(), 46u);
  EXPECT_NE(a, b);
  // The low 64 bits are enough to compare with the clock.
  const unsigned long long ns = std::stoull(a.substr(14 + 16), nullptr, 16);
  const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                       std::chrono::system_clock::now().time_since_epoch()).count();
  // Ten seconds, in nanoseconds, are allowed between making the boundary and reading the clock.
  EXPECT_LT(std::llabs(static_cast<long long>(now) - static_cast<long long>(ns)), 10'000'000'000LL);
}

// Sends from this process, without a crash. The boundary is read from the header and then used to
// take the body apart, so the two have to agree.
TEST(ExceptSendReport, PostsTheBodyWithItsHeaders) {
  CaptureServer server;
  ASSERT_NE(server.port(), 0);
  CrashConfig c = config();
  c.report_url = server.url();
  ASSERT_TRUE(send_report(c, "the report").has_value());
  ASSERT_TRUE(server.wait_for_requests(1, std::chrono::seconds(5)));
  const std::string head = server.heads()[0];
  EXPECT_TRUE(head.starts_with("POST /except.php\n")) << head;
  EXPECT_NE(head.find("User-Agent: Mozilla/5.0 (Windows NT 10.0; Win64; x64)\n"), std::string::npos) << head;
  const std::string b = boundary_of(head);
  ASSERT_FALSE(b.empty()) << head;
  EXPECT_EQ(report_in(server.bodies()[0], b), "the report");
}

// The three kinds tell the failures apart: "http" when the server answered with an error status,
// "network" when no connection came about, "config" when there is no URL to send to.
TEST(ExceptSendReport, StatusAndTransportErrors) {
  CaptureServer not_found({"--status", "404"});
  CrashConfig c = config();
  c.report_url = not_found.url();
  auto r = send_report(c, "x");
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().kind, "http");
  EXPECT_NE(r.error().message.find("404"), std::string::npos);

  c.report_url = "http://127.0.0.1:" + std::to_string(refused_port()) + "/except.php";
  r = send_report(c, "x");
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().kind, "network");
  const std::string prefix = "보고 서버에 연결하지 못했습니다: ";
  EXPECT_TRUE(r.error().message.starts_with(prefix)) << r.error().message;
  // The fixed prefix must be followed by some detail about the cause.
  EXPECT_GT(r.error().message.size(), prefix.size());

  c.report_url.clear();
  r = send_report(c, "x");
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().kind, "config");
}

namespace {

// Gives the child a fixed user, so that scrubbing has the same result on every machine. The empty
// values remove USERNAME and USERPROFILE, and an empty url likewise removes QV_CRASH_URL.
std::map<std::string, std::string> child_env(const qv::test::TempDir& tmp, const std::string& url) {
  return {{"TMPDIR", tmp.path().string()}, {"QV_CRASH_URL", url}, {"HOME", "/home/qvtester"},
          {"USER", "qvtester"}, {"USERNAME", ""}, {"USERPROFILE", ""}};
}

}  // namespace

// One crash yields two copies of the report: the one handed to the crash box and the one uploaded.
// Comparing them shows what scrubbing changed and that nothing else differs.
TEST(ExceptUploadEndToEnd, NativeReportArrivesScrubbed) {
  CaptureServer server;
  qv::test::TempDir tmp;
  auto env = child_env(tmp, server.url());
  env["QV_CRASH_BOX"] = QV_CRASH_BOX_HELPER;
  env["QV_CRASHBOX_OUT"] = (tmp / "box.txt").string();
  env["QV_CRASH_LOG_LINE"] = "opened /home/qvtester/pics/a.png";
  const ChildResult r = run_child({QV_CRASH_CHILD, "segv-write"}, env);
  EXPECT_TRUE(r.signaled);
  EXPECT_EQ(r.signal, SIGSEGV);
  ASSERT_TRUE(server.wait_for_requests(1, std::chrono::seconds(5)));
  ASSERT_EQ(server.bodies().size(), 1u);
  const std::string uploaded = report_in(server.bodies()[0], boundary_of(server.heads()[0]));
  const auto box = box_reports(qv::test::read_text(tmp / "box.txt"));
  ASSERT_EQ(box.size(), 1u);
  // The local copy keeps the name; the upload has it scrubbed and is otherwise the same.
  EXPECT_NE(box[0].find("opened /home/qvtester/pics/a.png\r\n"), std::string::npos);
  EXPECT_NE(uploaded.find("opened %USER%/pics/a.png\r\n"), std::string::npos);
  // This process takes on the child's user settings, so that scrub_user_name replaces the same
  // text here as it did there.
  setenv("HOME", "/home/qvtester", 1);
  setenv("USER", "qvtester", 1);
  unsetenv("USERNAME");
  unsetenv("USERPROFILE");
  EXPECT_EQ(uploaded, scrub_user_name(box[0]));
}

// Scrubbing can lengthen a report, as "%USER%" has six bytes and "mmmm" four. A module name such
// as "7" followed by 42 times "m" has room for ten matches, or 20 more bytes. The upload must
// therefore be cut after scrubbing, not before.
TEST(ExceptUploadEndToEnd, ScrubbedNativeReportStaysWithinTheLimit) {
  CaptureServer server;
  qv::test::TempDir tmp;
  auto env = child_env(tmp, server.url());
  // The fake module names are a number and a run of "m": a four-letter home of "mmmm" is found
  // in every one of them and grows by two bytes per hit, as a short home path in file names does.
  env["HOME"] = "mmmm";
  env["QV_CRASH_BOX"] = QV_CRASH_BOX_HELPER;
  env["QV_CRASHBOX_OUT"] = (tmp / "box.txt").string();
  // Enough modules to fill the report to its limit.
  const ChildResult r = run_child({QV_CRASH_CHILD, "many-modules", "1000"}, env);
  EXPECT_TRUE(r.signaled) << r.err;
  ASSERT_TRUE(server.wait_for_requests(1, std::chrono::seconds(5)));
  const std::string uploaded = report_in(server.bodies()[0], boundary_of(server.heads()[0]));
  const auto box = box_reports(qv::test::read_text(tmp / "box.txt"));
  ASSERT_EQ(box.size(), 1u);
  setenv("HOME", "mmmm", 1);
  setenv("USER", "qvtester", 1);
  unsetenv("USERNAME");
  unsetenv("USERPROFILE");
  const std::string scrubbed = scrub_user_name(box[0]);
  ASSERT_GT(scrubbed.size(), REPORT_MAX_BYTES);  // the case that went past the limit
  EXPECT_LE(uploaded.size(), REPORT_MAX_BYTES);
  EXPECT_TRUE(uploaded.ends_with(TRUNCATION_MARK));
  std::string expected = scrubbed;
  // Scrub first, then cut: the same order must give the very bytes that were uploaded.
  truncate_report(expected);
  EXPECT_EQ(uploaded, expected);
}

TEST(ExceptUploadEndToEnd, ServerDownNativeCrashStillEnds) {
  qv::test::TempDir tmp;
  const auto url = "http://127.0.0.1:" + std::to_string(refused_port()) + "/except.php";
  const ChildResult r = run_child({QV_CRASH_CHILD, "segv-read"}, child_env(tmp, url));
  EXPECT_TRUE(r.signaled);
  EXPECT_EQ(r.signal, SIGSEGV);
  // Less than the child's default send wait of 6 s, so a refused connection has to end the wait
  // early.
  EXPECT_LT(r.seconds, 5.0);
}

TEST(ExceptUploadEndToEnd, StalledServerIsWaitedForOnlyTheConfiguredTime) {
  CaptureServer stall({"--stall"});
  qv::test::TempDir tmp;
  auto env = child_env(tmp, stall.url());
  // The child's transfer timeout stays at its default of 20 s, so an end within 6 s shows that the
  // send wait is what limits a crash. The lower bound sits just under the 1.5 s set here.
  env["QV_CRASH_SEND_WAIT_MS"] = "1500";
  const ChildResult r = run_child({QV_CRASH_CHILD, "segv-read"}, env);
  EXPECT_TRUE(r.signaled);
  EXPECT_GE(r.seconds, 1.4);
  EXPECT_LT(r.seconds, 6.0);
}

// Covers both ways of being down. Refused connections fail at once, so three reports pass quickly.
// A stalled server costs the full 500 ms for each report, about 1.5 s for three. In both cases the
// child must still exit normally with code 0.
TEST(ExceptUploadEndToEnd, QueuedReportsAreDroppedWhenTheServerIsDown) {
  qv::test::TempDir tmp;
  const auto url = "http://127.0.0.1:" + std::to_string(refused_port()) + "/except.php";
  const ChildResult refused = run_child({QV_CRASH_CHILD, "handled", "3"}, child_env(tmp, url));
  EXPECT_EQ(refused.exit_code, 0) << refused.err;
  EXPECT_LT(refused.seconds, 5.0);

  CaptureServer stall({"--stall"});
  auto env = child_env(tmp, stall.url());
  env["QV_CRASH_TRANSFER_TIMEOUT_MS"] = "500";
  const ChildResult stalled = run_child({QV_CRASH_CHILD, "handled", "3"}, env);
  EXPECT_EQ(stalled.exit_code, 0) << stalled.err;
  EXPECT_GE(stalled.seconds, 1.4);  // each report waited for its own try
  EXPECT_LT(stalled.seconds, 10.0);
}

// With the URL empty, the reports have nowhere to go; the child must neither fail nor hang over
// them.
TEST(ExceptUploadEndToEnd, NoHostConfiguredUploadsNothing) {
  qv::test::TempDir tmp;
  const ChildResult r = run_child({QV_CRASH_CHILD, "handled", "2"}, child_env(tmp, ""));
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_LT(r.seconds, 5.0);
}

// Five failures are reported but only the first three may arrive, in order. The server is read as
// soon as the child has exited, without polling, so the exit has to wait until the queued uploads
// are done.
TEST(ExceptUploadEndToEnd, HandledReportsStopAtMaxReports) {
  CaptureServer server;
  qv::test::TempDir tmp;
  auto env = child_env(tmp, server.url());
  env["QV_CRASH_MAX_REPORTS"] = "3";
  const ChildResult r = run_child({QV_CRASH_CHILD, "handled", "5"}, env);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const auto bodies = server.bodies();
  ASSERT_EQ(bodies.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    const std::string report = report_in(bodies[static_cast<std::size_t>(i)], boundary_of(server.heads()[static_cast<std::size_t>(i)]));
    EXPECT_EQ(header_value(report, "exception message"), "handled failure " + std::to_string(i + 1));
    EXPECT_EQ(header_value(report, "exception type"), "handled");
    // A handled failure has no faulting instruction, so that line must be absent. The line after
    // it expects the main thread's stack to follow the initialization pseudo frame directly.
    EXPECT_EQ(report.find("fault location"), std::string::npos);
    EXPECT_NE(report.find("initialization\r\nmain thread ($"), std::string::npos);
  }
}

// The child catches the abort, builds its message as "text (location)" and reports it, then goes
// on to exit with code 0. The pattern expects file, line and column, and leaves the directory and
// the numbers open so that edits to the child do not break it.
TEST(ExceptUploadEndToEnd, GuardedAbortBecomesOneHandledReport) {
  CaptureServer server;
  qv::test::TempDir tmp;
  const ChildResult r = run_child({QV_CRASH_CHILD, "guarded"}, child_env(tmp, server.url()));
  EXPECT_EQ(r.exit_code, 0) << r.err;
  ASSERT_EQ(server.bodies().size(), 1u);
  const std::string report = report_in(server.bodies()[0], boundary_of(server.heads()[0]));
  EXPECT_EQ(header_value(report, "exception type"), "handled");
  EXPECT_TRUE(std::regex_match(header_value(report, "exception message"),
                               std::regex("the sky fell \\(.*crash_child\\.cpp:[0-9]+:[0-9]+\\)")))
      << header_value(report, "exception message");
}

TEST(ExceptUploadEndToEnd, LogReportsStopAtMaxLogReports) {
  CaptureServer server;
  qv::test::TempDir tmp;
  auto env = child_env(tmp, server.url());
  env["QV_CRASH_MAX_LOG_REPORTS"] = "2";
  // With no batch interval, and the child pausing 2 s after each entry, every entry becomes a
  // batch of its own. Four entries would make four reports; the limit keeps the first two. The
  // pauses make this test run for about 8 s.
  env["QV_CRASH_LOG_INTERVAL_MS"] = "0";
  const ChildResult r = run_child({QV_CRASH_CHILD, "log", "4"}, env);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const auto bodies = server.bodies();
  ASSERT_EQ(bodies.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const std::string report = report_in(bodies[i], boundary_of(server.heads()[i]));
    const std::string batch = "batch " + std::to_string(i + 1);
    EXPECT_EQ(header_value(report, "exception type"), "log");
    EXPECT_EQ(header_value(report, "exception message"), batch);
    // The log section must start with this batch's own entry, not with one from an earlier report.
    EXPECT_NE(report.find("\r\nlog:\r\nworker  " + batch + "\r\n"), std::string::npos) << report;
  }
}

// The second thread faults about 100 ms after the first, while the server holds back its answer
// for 0.5 s. It must neither send a report of its own nor end the process before the first upload
// is through.
TEST(ExceptUploadEndToEnd, SecondFaultingThreadWaitsForTheFirstUpload) {
  CaptureServer slow({"--delay", "0.5"});
  qv::test::TempDir tmp;
  const ChildResult r = run_child({QV_CRASH_CHILD, "two-threads"}, child_env(tmp, slow.url()));
  EXPECT_TRUE(r.signaled);
  EXPECT_EQ(r.signal, SIGSEGV);
  ASSERT_TRUE(slow.wait_for_requests(1, std::chrono::seconds(5)));
  EXPECT_EQ(slow.bodies().size(), 1u);
  const std::string report = report_in(slow.bodies()[0], boundary_of(slow.heads()[0]));
  EXPECT_TRUE(header_value(report, "exception message").starts_with("Segmentation Fault in crash_child"));
  EXPECT_GE(r.seconds, 0.5);  // it ended only after the upload was answered
}
