// Watching the X11 desktop for the start of a drag: a drag-and-drop source takes ownership of
// the XdndSelection, which XFixes reports to every client that asked. Pointer buttons and keys
// are sampled from the server, so they are seen while another program holds the grab.
#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

#include "service/drop_ring_model.hpp"

class QSocketNotifier;
struct xcb_connection_t;

namespace service {

class DragWatcher : public QObject {
 public:
  // `on_drag_start` runs on the GUI thread each time a drag begins. An unusable display (no
  // X server, no XFixes) leaves the watcher inert: ok() is false.
  explicit DragWatcher(std::function<void()> on_drag_start, QObject* parent = nullptr);
  ~DragWatcher() override;
  bool ok() const { return connection_ != nullptr; }

  // The primary button, Escape and the two keys as they are now.
  KeySample sample(RingKey hold, RingKey tap) const;

 private:
  void on_events();
  bool key_down(const std::vector<std::uint8_t>& keycodes, const std::uint8_t* keymap) const;
  const std::vector<std::uint8_t>& keycodes_of(RingKey key) const;

  std::function<void()> on_drag_start_;
  xcb_connection_t* connection_ = nullptr;
  std::uint32_t root_ = 0;
  std::uint8_t xfixes_event_base_ = 0;
  QSocketNotifier* notifier_ = nullptr;
  std::vector<std::uint8_t> ctrl_, shift_, alt_, escape_;
};

}  // namespace service
