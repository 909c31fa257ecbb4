// An invisible strip along the left, right or bottom edge of the host that resizes it. It lies
// above the host's other children, so the client widget never swallows the edge.
#pragma once

#include <QWidget>

namespace tlib {

class Caption;

class CaptionGrip : public QWidget {
 public:
  CaptionGrip(Caption* caption, QWidget* host);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QPoint host_point(QPointF local) const;
  Caption* caption_;
};

}  // namespace tlib
