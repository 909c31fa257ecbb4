/*
 * Puts a caption on a top-level window and keeps one client widget inside the rectangle the
 * caption reports, both when the widget is set and whenever client_rect_changed arrives.
 */
#include "tlib/caption_host.hpp"

namespace tlib {

CaptionHostWindow::CaptionHostWindow(const CaptionOptions& options, QWidget* parent) : QWidget(parent, Qt::Window) {
  caption_ = caption_create(this, options);
  connect(caption_, &Caption::client_rect_changed, this, &CaptionHostWindow::place_client);
}

QRect CaptionHostWindow::client_rect() const { return caption_ ? caption_->client_rect() : rect(); }

void CaptionHostWindow::set_client_widget(QWidget* client) {
  // The previous client is only hidden here: it stays a child of this window and is not deleted.
  if (client_ && client_ != client) client_->hide();
  client_ = client;
  if (!client_) return;
  client_->setParent(this);
  place_client(client_rect());
  client_->show();
}

void CaptionHostWindow::resize_client(QSize client) {
  resize(caption_ ? caption_->window_size_for_client(client) : client);
}

void CaptionHostWindow::place_client(QRect client) {
  if (client_) {
    client_->setGeometry(client);
    // The caption and the edge grips stay above the client.
    client_->lower();
  }
  emit client_rect_changed(client);
}

}  // namespace tlib
