// The drop ring's window: frameless, above everything, never taking the focus, with a
// translucent background, accepting file drops and granting Copy only (a Move would make the
// source delete the originals).
#pragma once

#include <QImage>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

namespace service {

struct DropWindowCallbacks {
  // Positions are in global screen coordinates. Each returns whether Copy is granted.
  std::function<bool(int file_count, QPoint pos, bool offers_copy)> enter;
  std::function<bool(QPoint pos, bool offers_copy)> move;
  std::function<void()> leave;
  std::function<void(std::vector<std::string> paths, QPoint pos, bool offers_copy)> drop;
  std::function<void()> clicked;
};

class DropWindow : public QWidget {
 public:
  explicit DropWindow(DropWindowCallbacks callbacks);
  // Shows `frame` with its top-left corner at `pos` on the screen.
  void set_frame(QImage frame, QPoint pos);
  const QImage& frame() const { return frame_; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dragMoveEvent(QDragMoveEvent* e) override;
  void dragLeaveEvent(QDragLeaveEvent* e) override;
  void dropEvent(QDropEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  DropWindowCallbacks callbacks_;
  QImage frame_;
  std::vector<std::string> entered_paths_;
};

}  // namespace service
