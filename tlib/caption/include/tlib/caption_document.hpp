// A TarvoUI document as the client area of a caption host window: its view goes into the
// window below the band and its bounds follow the client area.
#pragma once

#include <QMetaObject>

#include "bindings/tarvoui.hpp"
#include "tlib/caption_host.hpp"

namespace tlib {

// Attaches the document's view to the window and keeps the view's bounds on the client area.
// The returned connection must be disconnected before the document is destroyed (or the
// window destroyed first); the view itself goes with the document.
ui::UiResult<QMetaObject::Connection> attach_document_to_client_area(ui::Document& document,
                                                                     CaptionHostWindow& window);

}  // namespace tlib
