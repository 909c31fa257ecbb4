// The record behind a view handle of the Qt backend. A view either paints into a windowless
// frame (offscreen) or is a child widget of the parent the application gave to attach.
#pragma once

#include <QImage>
#include <QPointer>
#include <memory>

#include "paint/painter.hpp"
#include "services/services.hpp"

namespace tui {

class ViewWidget;

struct QtView {
  tui_host* host = nullptr;
  bool offscreen = false;
  QPointer<ViewWidget> widget;  // null offscreen, and once Qt destroyed the widget
  QImage frame;                 // device pixels, kept between frames
  Painter painter;
  float scale_override = 0;
  float dpi_scale = 1;
  int x = 0, y = 0, width = 1, height = 1;  // in parent pixels (logical for Qt)
  bool visible = false;
  int frames_painted = 0;
  int full_paints = 0;
};

inline QtView& qt_view(View* v) { return *reinterpret_cast<QtView*>(v); }
inline View* as_view(QtView* v) { return reinterpret_cast<View*>(v); }

inline float effective_scale(const QtView& v) {
  return v.scale_override > 0 ? v.scale_override : (v.dpi_scale > 0 ? v.dpi_scale : 1);
}

// Draws a frame into the view's kept image, resized to the client size at the scale.
void paint_view_frame(QtView& v, const DisplayList* list, const AtomTable* atoms, std::uint32_t clear_colour,
                      const tui_rect* damage, const tui_rect* item_bounds);

const PlatformServices& qt_services();

}  // namespace tui
