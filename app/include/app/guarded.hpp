// Engine calls inside the crash handler's guarded region: a fatal abort there is reported as a
// handled failure and the call counts as failed, so one bad file never ends the run.
#pragma once

#include <functional>

#include "core/conv_error.hpp"

namespace app {

// A contained abort fails with its message as the reason.
core::ConvResult<> run_guarded(const std::function<core::ConvResult<>()>& call);

}  // namespace app
