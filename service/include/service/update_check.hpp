// The seam to the tray program's own update check: a worker asks the server, and its result is
// shown on the GUI thread.
#pragma once

#include <functional>
#include <memory>

namespace service {

struct ServiceContext;

class UpdateCheck {
 public:
  virtual ~UpdateCheck() = default;
};

// Starts the check; `on_done` runs on the GUI thread once its result has been shown (the
// update-only run then ends). None when the check cannot start.
std::unique_ptr<UpdateCheck> start_update_check(ServiceContext& context, std::function<void()> on_done);

}  // namespace service
