// The seam to drag detection and the drop ring: installed once the tray runs, removed with it.
#pragma once

#include <memory>

class QObject;

namespace service {

struct ServiceContext;

class DragHook {
 public:
  virtual ~DragHook() = default;
};

// Starts watching the desktop for file drags; none when drags cannot be watched here.
std::unique_ptr<DragHook> install_drag_hook(ServiceContext& context, QObject* owner);

}  // namespace service
