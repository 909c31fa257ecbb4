/*
 * Collects the facts about program, machine and process once, at start, as ready-made report text,
 * so that a crash handler only has to read them. system_info(config) builds the object and
 * publishes it through an atomic pointer; system_info() without arguments returns that pointer, or
 * null before then. The signal and terminate handlers take null as a sign to skip the report and
 * go straight to the previous handler.
 */
#include "tlib/except/system_info.hpp"

#include <sys/syscall.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string_view>

#include "platform/utf8.hpp"
#include "tlib/except/log_ring.hpp"
#include "tlib/except/report_text.hpp"

namespace tlib::except {

namespace {

// Pads the label to 18 characters so that the colons line up. resize would also cut a longer
// label, so new labels have to stay within 18.
std::string line(std::string_view label, std::string_view value) {
  std::string out(label);
  out.resize(18, ' ');
  out.append(": ");
  out.append(value);
  out.append("\r\n");
  return out;
}

bool blank(std::string_view s) {
  return s.find_first_not_of(" \t\r\n\v\f") == std::string_view::npos;
}

// The fallback also covers a file name that is not valid UTF-8, which keeps such bytes out of the
// report.
std::string executable_name(const std::string& fallback) {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return fallback;
  std::string name = exe.filename().string();
  if (name.empty() || !platform::is_valid_utf8(name)) return fallback;
  return name;
}

// MemAvailable of /proc/meminfo: free memory counts the page cache the kernel would give up
// as used, which makes a healthy machine look starved.
std::optional<std::uint64_t> available_memory_bytes() {
  std::ifstream in("/proc/meminfo");
  std::string l;
  while (std::getline(in, l)) {
    if (!l.starts_with("MemAvailable:")) continue;
    std::uint64_t kib = 0;
    // from_chars does not skip blanks, so the first digit is located by hand; it stops by itself
    // before " kB".
    const std::string_view v = std::string_view(l).substr(13);
    const std::size_t digits = v.find_first_not_of(' ');
    if (digits == std::string_view::npos) return std::nullopt;
    const auto [end, ec] = std::from_chars(v.data() + digits, v.data() + v.size(), kib);
    // The bound keeps the shift from KiB to bytes from overflowing. A value of 2048 gives 2097152
    // bytes.
    if (ec != std::errc() || kib > (UINT64_MAX >> 10)) return std::nullopt;
    return kib << 10;
  }
  return std::nullopt;
}

// /etc/os-release PRETTY_NAME, standing in for the product name.
std::string os_product_name() {
  for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
    std::ifstream in(path);
    std::string l;
    while (std::getline(in, l)) {
      if (!l.starts_with("PRETTY_NAME=")) continue;
      std::string v = l.substr(12);
      // Quotes are removed only as a matching pair. A blank value does not end the search: later
      // lines and the second path still get their chance.
      if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        v = v.substr(1, v.size() - 2);
      }
      if (!blank(v)) return v;
    }
  }
  return {};
}

// The user's locale in the tag form ("de-DE"), from the variables that decide messages.
std::string locale_name() {
  // In order of precedence: LC_ALL overrides LC_MESSAGES, which overrides LANG. Empty variables
  // count as unset.
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    if (!v || !*v) continue;
    std::string name = v;
    // Drops the character set and modifier: "de_DE.UTF-8" becomes "de_DE" here and "de-DE" after
    // the loop.
    name = name.substr(0, name.find_first_of(".@"));
    for (char& c : name) {
      if (c == '_') c = '-';
    }
    return name;
  }
  return {};
}

std::string compiler_name() {
#if defined(__clang__)
  return "clang " __clang_version__;
#elif defined(__GNUC__)
  return "gcc " __VERSION__;
#else
  return "unknown compiler";
#endif
}

}  // namespace

// The monotonic clock does not jump when the wall clock is set, so differences between two values
// are usable as durations. A single value is not a time of day.
std::uint64_t tick_ms() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000 + static_cast<std::uint64_t>(ts.tv_nsec) / 1'000'000;
}

// Kernel thread ids are not 0, which lets claim_native_report use 0 for "no owner yet".
std::uint32_t current_thread_id() { return static_cast<std::uint32_t>(syscall(SYS_gettid)); }

SystemInfo make_system_info(CrashConfig config) {
  SystemInfo info;
  const std::string fallback = fallback_exe_name(config.app_name);
  const std::string project = project_name(config.app_name);

  info.head_text = line("executable", executable_name(fallback));
  info.head_text += line("version", config.app_version + ".0");
  if (!blank(config.app_name)) info.head_text += line("application", replace_line_breaks(config.app_name, " "));
  info.head_text += line("compiled with", compiler_name());
  // Left open without a line break so that the message can follow directly. The label is padded by
  // hand to the same 18 characters that line() uses.
  info.head_text += "exception message : ";

  std::string os = os_product_name();
  if (os.empty()) os = "Linux";
  utsname uts{};
  std::string release = "?", machine = "x86_64";
  if (uname(&uts) == 0) {
    if (uts.release[0]) release = uts.release;
    if (uts.machine[0]) machine = uts.machine;
  }
  info.system_text = "\r\n\r\n";
  info.system_text += line("operating system", os + " (build " + release + ") " + machine);
  const std::string locale = locale_name();
  if (!locale.empty()) info.system_text += line("system language", locale);
  if (!blank(config.app_language)) info.system_text += line("app language", config.app_language);
  const long cpus = sysconf(_SC_NPROCESSORS_ONLN);
  info.system_text += line("processors", std::to_string(cpus > 0 ? cpus : 0));
  struct sysinfo mem {};
  if (sysinfo(&mem) == 0) {
    const std::uint64_t unit = mem.mem_unit ? mem.mem_unit : 1;
    // sysinfo counts in units of mem_unit bytes, so free and total are both multiplied before the
    // shift to MiB. Free memory is used only when MemAvailable could not be read.
    const std::uint64_t available = available_memory_bytes().value_or(mem.freeram * unit);
    info.system_text += line("physical memory", std::to_string(available >> 20) + "/" +
                                                    std::to_string((mem.totalram * unit) >> 20) +
                                                    " MB (free/total)");
  }
  info.system_text += line("process id", std::to_string(getpid()));
  info.system_text += line("build", config.debug_build ? "debug" : "release");
  info.system_text += line("report format", "2");

  info.callstack_text = "\r\ncallstack:\r\n" + fallback + "    " + project + "    initialization\r\n";
  info.message_box_title = config.app_name;
  // The move has to stay behind the last read of config, as its strings are unspecified
  // afterwards.
  info.config = std::move(config);
  info.start_tick = tick_ms();
  // Records the calling thread, so the first system_info(config) call has to come from the main
  // thread for this id to be right.
  info.main_thread_id = current_thread_id();
  return info;
}

namespace {
std::once_flag g_info_once;
std::atomic<const SystemInfo*> g_info{nullptr};
}  // namespace

// The acquire load pairs with the release store below: whoever sees the pointer also sees the
// finished object. Unlike call_once, it cannot block a signal handler.
const SystemInfo* system_info() { return g_info.load(std::memory_order_acquire); }

// The first successful call decides; later calls ignore their config and return the same object.
// If building it throws, the next call tries again.
const SystemInfo& system_info(CrashConfig config) {
  std::call_once(g_info_once, [&] {
    // Never freed: the crash paths read it at any time, also during static destruction.
    g_info.store(new SystemInfo(make_system_info(std::move(config))), std::memory_order_release);
  });
  return *g_info.load(std::memory_order_acquire);
}

}  // namespace tlib::except
