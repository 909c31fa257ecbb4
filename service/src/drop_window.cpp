#include "service/drop_window.hpp"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

#include "service/uri_list.hpp"

namespace service {

namespace {

// The URLs in their encoded form keep a name's bytes exactly, UTF-8 or not.
std::vector<std::string> dropped_paths(const QMimeData* data) {
  if (!data || !data->hasUrls()) return {};
  QByteArray list;
  for (const QUrl& url : data->urls()) list += url.toEncoded() + "\r\n";
  return local_paths_from_uri_list({list.constData(), static_cast<std::size_t>(list.size())});
}

// Copy only: a source that offers nothing but Move is refused.
void answer(QDropEvent* e, bool grant) {
  if (grant && (e->possibleActions() & Qt::CopyAction)) {
    e->setDropAction(Qt::CopyAction);
    e->accept();
  } else {
    e->setDropAction(Qt::IgnoreAction);
    e->ignore();
  }
}

}  // namespace

DropWindow::DropWindow(DropWindowCallbacks callbacks)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool | Qt::WindowDoesNotAcceptFocus |
                           Qt::X11BypassWindowManagerHint),
      callbacks_(std::move(callbacks)) {
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_NoSystemBackground);
  setAcceptDrops(true);
  setWindowTitle("Quorvantix drop ring");
}

void DropWindow::set_frame(QImage frame, QPoint pos) {
  frame_ = std::move(frame);
  const QSize logical = frame_.size() / frame_.devicePixelRatio();
  if (geometry() != QRect(pos, logical)) setGeometry(QRect(pos, logical));
  update();
}

void DropWindow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.drawImage(0, 0, frame_);
}

void DropWindow::dragEnterEvent(QDragEnterEvent* e) {
  entered_paths_ = dropped_paths(e->mimeData());
  const int count = static_cast<int>(entered_paths_.size());
  const bool copy = e->possibleActions() & Qt::CopyAction;
  const bool grant = callbacks_.enter && callbacks_.enter(count, mapToGlobal(e->position().toPoint()), copy);
  // The enter is always taken, so that moves keep coming: the pointer may reach a sector later.
  e->setDropAction(grant && copy ? Qt::CopyAction : Qt::IgnoreAction);
  e->accept();
}

void DropWindow::dragMoveEvent(QDragMoveEvent* e) {
  const bool copy = e->possibleActions() & Qt::CopyAction;
  answer(e, callbacks_.move && callbacks_.move(mapToGlobal(e->position().toPoint()), copy));
}

void DropWindow::dragLeaveEvent(QDragLeaveEvent*) {
  if (callbacks_.leave) callbacks_.leave();
}

void DropWindow::dropEvent(QDropEvent* e) {
  const bool copy = e->possibleActions() & Qt::CopyAction;
  const QPoint pos = mapToGlobal(e->position().toPoint());
  if (!copy) {
    answer(e, false);
    if (callbacks_.leave) callbacks_.leave();
    return;
  }
  answer(e, true);
  // Over XDND the data can come back empty at the drop itself; it is the same drag as the
  // one that entered.
  auto paths = dropped_paths(e->mimeData());
  if (paths.empty()) paths = std::move(entered_paths_);
  if (callbacks_.drop) callbacks_.drop(std::move(paths), pos, copy);
}

void DropWindow::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && callbacks_.clicked) callbacks_.clicked();
}

}  // namespace service
