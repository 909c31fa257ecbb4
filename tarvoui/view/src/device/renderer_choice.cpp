/*
 * Decides once per run whether the hardware presenter may be tried, and keeps the stored record
 * from which the next run learns that this one died trying. The environment has to be read before
 * the first probe_begin, because that call fixes the answer for all later ones. If hardware is
 * allowed, the probe record stays until the probe ends or creation fails. The restart variable is
 * rewritten from the GPU flag and the probe state as they change.
 */
#include "device/renderer_choice.hpp"

#include <chrono>

namespace tui {
namespace {

constexpr std::uint64_t UNIX_EPOCH_AS_FILETIME = 116444736000000000ull;

}  // namespace

std::uint64_t filetime_now() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  // A FILETIME tick is 100 ns, so one second becomes 10,000,000 ticks.
  const auto ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count() / 100;
  return UNIX_EPOCH_AS_FILETIME + static_cast<std::uint64_t>(ticks);
}

RendererChoice::RendererChoice(RendererStore& store, RendererEnvironment& environment)
    : store_(store), environment_(environment) {}

void RendererChoice::read_environment() {
  const std::optional<std::string> v = environment_.get(SOFTWARE_VARIABLE);
  if (!v) return;
  environment_.unset(SOFTWARE_VARIABLE);
  // A variable that is set but empty is removed like the others, yet does not ask for software.
  software_requested_ = !v->empty();
}

bool RendererChoice::probe_begin(std::uint64_t now) {
  if (probe_ != Probe::Undecided) return hardware_allowed_;
  // Must come before decide, which moves the state on to Running when it allows the hardware.
  probe_ = Probe::Decided;
  hardware_allowed_ = decide(now);
  return hardware_allowed_;
}

bool RendererChoice::decide(std::uint64_t now) {
  if (!store_cleared_) {
    store_.clear_stray_values();
    store_cleared_ = true;
  }
  if (software_requested_) {
    store_.erase(RendererValue::Probe);
    record_software(now);
    return false;
  }
  if (store_.get(RendererValue::Probe)) {  // the last run died while probing
    store_.erase(RendererValue::Probe);
    record_software(now);
    return false;
  }
  if (const std::optional<std::uint64_t> since = store_.get(RendererValue::Software)) {
    // A record from the future, as after the clock was set back, would make the unsigned
    // difference wrap; it is treated as expired. A record one day old, 864000000000 ticks, still
    // holds, and it is not renewed, so the hold runs from when it was written.
    if (*since <= now && now - *since < SOFTWARE_HOLD_100NS) {
      software_recorded_ = true;
      return false;
    }
    store_.erase(RendererValue::Software);
  }
  // Without a durable probe record a crash on the GPU would go unnoticed next time.
  if (!store_.set(RendererValue::Probe, 1)) return false;
  probe_ = Probe::Running;
  return true;
}

void RendererChoice::hardware_result(bool created) {
  if (!created) {
    // A failed creation is not a crash: the probe record goes and no software record is written.
    probe_end();
    gpu_in_use_ = false;
    set_restart_on_crash();
    return;
  }
  gpu_in_use_ = true;
  set_restart_on_crash();
}

void RendererChoice::probe_end() {
  if (probe_ != Probe::Running) return;
  probe_ = Probe::Decided;
  store_.erase(RendererValue::Probe);
  set_restart_on_crash();
}

void RendererChoice::device_released() {
  // Leaves the probe state alone, so the record of a running probe stays until probe_end.
  if (!gpu_in_use_) return;
  gpu_in_use_ = false;
  set_restart_on_crash();
}

void RendererChoice::record_software(std::uint64_t now) {
  store_.set(RendererValue::Software, now);
  software_recorded_ = true;
}

void RendererChoice::set_restart_on_crash() {
  if (gpu_in_use_) {
    environment_.set(RESTART_VARIABLE, probe_ == Probe::Running ? "1" : "gpu");
  } else {
    environment_.unset(RESTART_VARIABLE);
  }
}

}  // namespace tui
