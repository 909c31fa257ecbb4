#include "tlib/caption_document.hpp"

namespace tlib {

namespace {
void place(ui::Document& document, QRect client) {
  document.set_bounds(client.x(), client.y(), client.width(), client.height());
}
}  // namespace

ui::UiResult<QMetaObject::Connection> attach_document_to_client_area(ui::Document& document,
                                                                     CaptionHostWindow& window) {
  // The bounds are stored before the view exists, so it is made at its place.
  place(document, window.client_rect());
  if (auto attached = document.attach(static_cast<QWidget*>(&window)); !attached) {
    return std::unexpected(attached.error());
  }
  // The new view lies above everything; the band and the edge grips go back on top of it.
  if (Caption* caption = window.caption()) caption->layout_now();
  return QObject::connect(&window, &CaptionHostWindow::client_rect_changed, &window,
                          [&document](QRect client) { place(document, client); });
}

}  // namespace tlib
