// Ties the drop ring together on the GUI thread: the drag watcher starts a gesture, timers
// poll the keys and animate, the window shows the frames and takes the drop, and the
// conversion child reports its progress. Progress of an older drop is dropped by generation.
#pragma once

#include <QElapsedTimer>
#include <QObject>

#include <functional>
#include <memory>

#include "service/conversion_child.hpp"
#include "service/drag_hook.hpp"
#include "service/drop_ring_model.hpp"

class QTimer;

namespace service {

class DragWatcher;
class DropWindow;
struct ServiceContext;

class DropRingController : public QObject, public DragHook {
 public:
  DropRingController(ServiceContext& context, QObject* parent = nullptr);
  ~DropRingController() override;

  // Starts a gesture as the drag watcher would (tests and the watcher's callback).
  void on_drag_started();
  const DropRingModel& model() const { return model_; }
  DropWindow& window() { return *window_; }
  bool watching() const;

 private:
  double now() const { return clock_.nsecsElapsed() / 1e9; }
  RingShowParams show_params() const;
  void apply(const RingActions& a);
  void render();
  void on_poll();
  void on_animation();
  void start_conversion(std::vector<std::string> paths);
  void release_child();

  ServiceContext& context_;
  DropRingModel model_;
  QElapsedTimer clock_;
  std::unique_ptr<DragWatcher> watcher_;
  std::unique_ptr<DropWindow> window_;
  QTimer* poll_timer_ = nullptr;
  QTimer* anim_timer_ = nullptr;
  QTimer* idle_timer_ = nullptr;
  RingKey hold_ = RingKey::None, tap_ = RingKey::Alt;
  ConversionChild* child_ = nullptr;
};

// The palette for the "theme" setting: "dark", "light", or the system's choice.
Palette palette_for_theme(const std::string& theme);

}  // namespace service
