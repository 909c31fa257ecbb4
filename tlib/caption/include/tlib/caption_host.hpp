// A frameless top-level window with a caption band and one client widget below it.
//
// The client area takes any child QWidget (the TarvoUI view, or anything else): it is placed
// inside the frame below the band and follows every resize, maximise and theme change. Owners
// that place content themselves (a TarvoUI host through its bounds) listen to
// `client_rect_changed` instead.
#pragma once

#include <QPointer>
#include <QWidget>

#include "tlib/caption.hpp"

namespace tlib {

class CaptionHostWindow : public QWidget {
  Q_OBJECT

 public:
  explicit CaptionHostWindow(const CaptionOptions& options, QWidget* parent = nullptr);

  Caption* caption() const { return caption_; }
  // The widget becomes a child of this window; null leaves the client area empty.
  void set_client_widget(QWidget* client);
  QWidget* client_widget() const { return client_; }
  QRect client_rect() const;
  // Resizes the window so that its client area has that size.
  void resize_client(QSize client);

 signals:
  void client_rect_changed(QRect client);

 private:
  void place_client(QRect client);

  QPointer<Caption> caption_;
  QPointer<QWidget> client_;
};

}  // namespace tlib
