#include "service/update_check.hpp"

namespace service {

// The update check is not built yet: nothing is asked, and an update-only run ends at once.
std::unique_ptr<UpdateCheck> start_update_check(ServiceContext&, std::function<void()>) { return nullptr; }

}  // namespace service
