#include "crash_state.hpp"

#include <time.h>
#include <unistd.h>

#include <cerrno>

namespace tlib::except::detail {

namespace {
constinit CrashState g_state{};
}  // namespace

CrashState& crash_state() { return g_state; }

void wake_sender() {
  const int fd = crash_state().sender_handle.load();
  if (fd < 0) return;
  const std::uint64_t one = 1;
  while (write(fd, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

void refresh_utc_offset() {
  const time_t now = time(nullptr);
  tm local{};
  if (localtime_r(&now, &local)) g_utc_offset_seconds.store(local.tm_gmtoff);
}

}  // namespace tlib::except::detail
