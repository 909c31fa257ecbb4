// Whether a hardware GL context can be made, answered off the GUI thread: starting the driver
// (Mesa's software GL under Xvfb takes over 100 ms) must not hold up the first frame.
#pragma once

#include <functional>

class QOffscreenSurface;

namespace tui {

// Called on the worker: a surface made on the GUI thread (as Qt requires), waited for; null when
// the application ends first.
using SurfaceSource = std::function<QOffscreenSurface*()>;
using HardwareCheck = std::function<bool(const SurfaceSource& surface)>;

// Starts the check on a worker thread (GUI thread only; once per run). on_answer runs on the
// GUI thread with the result, unless the application ends first.
void start_hardware_check(std::function<void(bool hardware)> on_answer);
bool hardware_check_running();
// Waits for the worker; its answer is then never delivered. For the application's end.
void finish_hardware_check();
// The check run on the worker; tests slow it down or fake its result.
void set_hardware_check(HardwareCheck check);

}  // namespace tui
