/*
 * Passes left-button presses, pointer moves and left-button releases on an edge strip to the
 * caption, which holds the drag state, so a resize begun here takes the same begin_press,
 * follow_pointer, end_press path as one begun on the band.
 */
#include "caption_grip.hpp"

#include <QMouseEvent>

#include "caption_cursor.hpp"
#include "tlib/caption.hpp"

namespace tlib {

CaptionGrip::CaptionGrip(Caption* caption, QWidget* host) : QWidget(host), caption_(caption) {
  // Without tracking, moves arrive only while a button is held, and the cursor would not change on
  // hover.
  setMouseTracking(true);
  setAttribute(Qt::WA_NoSystemBackground);
}

QPoint CaptionGrip::host_point(QPointF local) const { return mapToParent(local.toPoint()); }

void CaptionGrip::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  caption_->begin_press(caption_->hit_test(host_point(event->position())), event->globalPosition().toPoint());
}

void CaptionGrip::mouseMoveEvent(QMouseEvent* event) {
  if (caption_->follow_pointer(event->globalPosition().toPoint(), event->buttons())) return;
  setCursor(cursor_for_hit(caption_->hit_test(host_point(event->position()))));
}

void CaptionGrip::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) caption_->end_press();
}

}  // namespace tlib
