// Engine calls inside the crash handler's guarded region: a fatal abort there is reported as a
// handled failure and the call counts as failed, so one bad file never ends the run.
#pragma once

#include <functional>

namespace app {

bool run_guarded(const std::function<bool()>& call);

}  // namespace app
