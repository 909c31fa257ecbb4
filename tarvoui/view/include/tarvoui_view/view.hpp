// Hosting TarvoUI documents with Qt. After install_qt_services() (with a QApplication alive,
// on the GUI thread, before any host exists), tui_attach(host, widget) puts a view of the
// host's document inside that QWidget; OFFSCREEN_PARENT instead gives a windowless view that
// paints into an image, for tests and tools.
#pragma once

#include <QImage>

#include "tarvoui/tarvoui.h"

namespace tarvoui_view {

// Text through Qt, images through the image layer, views as child widgets, the clock, the
// clipboard. Idempotent. Call it before the program starts threads of its own: it reads and
// removes TARVOUI_SOFTWARE from the environment.
void install_qt_services();

// The parent to pass to tui_attach for a windowless view.
void* offscreen_parent();

// The last frame of the host's view (device pixels, premultiplied ARGB); null image when the
// host has no view.
QImage view_frame(tui_host* host);

// Lays the document out at width x height CSS pixels and paints it at the scale, through the
// same frame as a window; attaches an offscreen view first when the host has none.
QImage render_offscreen(tui_host* host, int width, int height, float scale);

}  // namespace tarvoui_view
