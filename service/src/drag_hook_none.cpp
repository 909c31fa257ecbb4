#include "service/drag_hook.hpp"

namespace service {

// Drag detection is not built yet: the tray runs without a drop ring.
std::unique_ptr<DragHook> install_drag_hook(ServiceContext&, QObject*) { return nullptr; }

}  // namespace service
