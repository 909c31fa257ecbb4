/*
 * Uploads crash reports as multipart forms from a thread of its own. The thread first serves the
 * slot filled by the crash handler, then empties the queue of ordinary reports, and then sleeps
 * until its eventfd is signalled or a second has passed. Both kinds of report go through the same
 * upload path, where exceptions are swallowed so that one failed upload cannot end the loop.
 * Between rounds the thread refreshes the module table and the UTC offset that the handler reads.
 */
#include "tlib/except/report_sender.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <exception>

#include "crash_state.hpp"
#include "platform/utf8.hpp"
#include "tlib/except/crash_report.hpp"
#include "tlib/except/log_ring.hpp"
#include "tlib/except/module_table.hpp"
#include "tlib/except/report_text.hpp"
#include "tlib/http.hpp"

namespace tlib::except {

namespace {

// Clock times before 1970 count as 0, which keeps the unsigned arithmetic from wrapping.
unsigned __int128 now_ns() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  if (ts.tv_sec < 0) return 0;
  return static_cast<unsigned __int128>(ts.tv_sec) * 1'000'000'000u + static_cast<unsigned>(ts.tv_nsec);
}

std::mutex g_boundary_lock;
unsigned __int128 g_last_boundary = 0;

// Reading an eventfd resets its counter, so several wakes can merge into one. The sender therefore
// has to empty the queue each time instead of taking one report per wake.
void wait_for_wake(int fd, int timeout_ms) {
  pollfd p{fd, POLLIN, 0};
  if (poll(&p, 1, timeout_ms) > 0) {
    std::uint64_t count;
    (void)!read(fd, &count, sizeof count);
  }
}

void send_contained(const CrashConfig& config, std::string_view report) {
  try {
    (void)send_report(config, report);
  } catch (...) {
    // A failure inside one upload must not end the sender.
  }
}

}  // namespace

std::string report_endpoint(std::string_view host) {
  if (host.empty()) return {};
  return "https://" + std::string(host) + "/except.php";
}

std::string make_boundary() {
  unsigned __int128 value = now_ns();
  {
    // Two uploads in the same nanosecond would share a boundary.
    std::lock_guard lock(g_boundary_lock);
    // Also covers a clock that was set back: the value goes on from the last one, so boundaries
    // keep rising within the process.
    if (value <= g_last_boundary) value = g_last_boundary + 1;
    g_last_boundary = value;
  }
  std::string digits(32, '0');
  // Fills the digits from the right, four bits at a time; a value of 0x1a ends in "1a" behind
  // thirty zeros.
  for (int i = 31; i >= 0; --i) {
    digits[static_cast<std::size_t>(i)] = "0123456789abcdef"[static_cast<unsigned>(value & 0xF)];
    value >>= 4;
  }
  return "----TLibExcept" + digits;
}

// The name goes in without escaping, so it must not contain quotes or line breaks.
void add_form_field(std::string& body, std::string_view boundary, std::string_view name, std::string_view value) {
  body += "--";
  body += boundary;
  body += "\r\nContent-Disposition: form-data; name=\"";
  body += name;
  body += "\"\r\n\r\n";
  body += value;
  body += "\r\n";
}

// Two plain fields come first, then the report as a file part; the closing boundary has two extra
// hyphens, which end the form. The 512 bytes on top of the report size only spare reallocations.
std::string build_upload_body(const CrashConfig& config, std::string_view boundary, std::string_view report) {
  std::string body;
  body.reserve(report.size() + 512);
  add_form_field(body, boundary, "MailSubject", "bug report");
  add_form_field(body, boundary, "MailBody", config.app_name + " " + config.app_version + ".0");
  body += "--";
  body += boundary;
  body += "\r\nContent-Disposition: form-data; name=\"BugReport\"; filename=\"bugreport.txt\"\r\n";
  body += "Content-Type: application/octet-stream\r\n\r\n";
  body += report;
  body += "\r\n--";
  body += boundary;
  body += "--\r\n";
  return body;
}

// The error kind tells the caller how far the upload got: "config" means nothing was sent, "http"
// that the server answered with an error status, and "network" that no usable answer came.
std::expected<void, tlib::KindError> send_report(const CrashConfig& config, std::string_view report) {
  if (config.report_url.empty()) {
    return std::unexpected(tlib::kind_error_from_strs("config", "보고 서버 주소가 설정되지 않았습니다."));
  }
  const std::string boundary = make_boundary();
  auto request = http::HttpRequest::post(config.report_url, build_upload_body(config, boundary, report));
  request.header("Content-Type", "multipart/form-data; boundary=" + boundary);
  request.set_user_agent(config.report_user_agent);
  request.connect_timeout = config.upload_connect_timeout;
  request.transfer_timeout = config.upload_transfer_timeout;
  auto response = http::http_send(request);
  if (response) return {};
  const http::HttpError& e = response.error();
  if (e.is_status()) {
    return std::unexpected(
        tlib::kind_error_new("http", "보고 서버가 " + std::to_string(e.status) + " 응답을 보냈습니다."));
  }
  return std::unexpected(tlib::kind_error_new("network", "보고 서버에 연결하지 못했습니다: " + e.message));
}

void report_sender(CrashConfig config, std::promise<int> handle) {
  detail::mark_sender_thread();
  const int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  // Passes the descriptor to whoever holds the future; it is -1 if eventfd failed, and the loop
  // then polls with plain one-second sleeps.
  handle.set_value(wake);
  detail::CrashState& state = detail::crash_state();
  bool session_made = false;
  while (true) {
    detail::NativeReportSlot& slot = state.native_slot;
    // The exchange takes the report and clears the flag in one step, so the same handover is not
    // sent twice.
    if (slot.pending.exchange(0) != 0) {
      const char* text = slot.text.load();
      const std::uint64_t length = slot.length.load();
      if (text && length != 0) {
        try {
          std::string report = platform::utf8_lossy({text, length});
          // The native report was sized before scrubbing, which can make it longer.
          if (config.scrub_user_names) report = scrub_user_name(report);
          truncate_report(report);
          send_contained(config, report);
        } catch (...) {
        }
      }
      // Set even when the slot was empty or the upload failed, because the crashing thread is
      // waiting for it.
      slot.done.exchange(1);
    }
    while (true) {
      // While the published handle is negative, queued reports are left where they are.
      if (state.sender_handle.load() < 0) {
        if (wake >= 0) wait_for_wake(wake, 1000);
        break;
      }
      CrashReport report;
      if (!detail::take_queued_report(report)) break;
      send_contained(config, report);
      detail::mark_report_processed();
    }
    if (wake >= 0) {
      wait_for_wake(wake, 1000);
    } else {
      usleep(1'000'000);
    }
    // The HTTP session (and libcurl with it) is made here, after the first wait, rather than at
    // installation: a short run never loads the network libraries, a longer one has the session
    // ready before a crash, and a report that comes first makes it on this thread as it sends.
    if (!session_made) {
      (void)http::http_session();
      session_made = true;
    }
    // Outside the crash path: keep what the signal handler reads current.
    refresh_module_table();
    detail::refresh_utc_offset();
  }
}

}  // namespace tlib::except
