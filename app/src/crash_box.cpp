#include "app/crash_box.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "app/identity.hpp"
#include "app/std_streams.hpp"
#include "platform/utf8.hpp"
#include "tlib/dialog/message_box.hpp"
#include "tlib/except/report_text.hpp"

namespace app {

namespace {

constexpr std::size_t MAX_BOX_LINES = 8;
constexpr std::size_t MAX_LINE_BYTES = 300;

// The report as our crash handler wrote it: a regular file of bounded size, never a link.
std::optional<std::string> read_report(const std::string& path, std::string& why) {
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    why = std::strerror(errno);
    return std::nullopt;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    why = "not a regular file";
    return std::nullopt;
  }
  std::string text(tlib::except::REPORT_MAX_BYTES, '\0');
  std::size_t got = 0;
  while (got < text.size()) {
    const ssize_t n = read(fd, text.data() + got, text.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  close(fd);
  text.resize(got);
  return text;
}

bool have_display() {
  for (const char* var : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* v = std::getenv(var);
    if (v && *v) return true;
  }
  return false;
}

}  // namespace

std::string crash_box_text(std::string_view report) {
  std::string out;
  std::size_t lines = 0, pos = 0;
  while (pos < report.size() && lines < MAX_BOX_LINES) {
    std::size_t end = report.find('\n', pos);
    if (end == std::string_view::npos) end = report.size();
    std::string_view line = report.substr(pos, end - pos);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.empty()) break;
    if (line.size() > MAX_LINE_BYTES) line = line.substr(0, tlib::except::utf8_prefix_length(line, MAX_LINE_BYTES));
    if (lines++ > 0) out += '\n';
    out += platform::utf8_lossy(line);
    pos = end + 1;
  }
  return out;
}

int run_crash_box(int argc, char** argv, const std::vector<std::string>& args) {
  if (args.size() < 3) {
    write_stderr_line("Quorvantix: /crashbox needs the path of a crash report");
    return 1;
  }
  std::string why;
  const auto report = read_report(args[2], why);
  if (!report) {
    write_stderr_line("Quorvantix: cannot read the crash report " + platform::utf8_lossy(args[2]) + ": " + why);
    return 1;
  }
  const std::string text = crash_box_text(*report);
  if (!have_display()) {
    // Nowhere to show it: the report's head still reaches whoever reads standard error.
    write_stderr_line(text);
    return 1;
  }
  QApplication application(argc, argv);
  const auto shown = tlib::dialog::message_box(nullptr, APP_NAME, text, true, false, true, true, tlib::dialog::ICON_ERROR);
  if (!shown) {
    write_stderr_line(text);
    return 1;
  }
  return 0;
}

}  // namespace app
