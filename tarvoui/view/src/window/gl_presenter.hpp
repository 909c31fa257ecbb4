// The hardware presenter: the view's frame shown through OpenGL. The frame is painted on the
// CPU either way; this only moves the blit to the GPU. Used where the renderer choice allows
// the GPU and a hardware GL context exists.
#pragma once

#include <QOpenGLWidget>

#include "window/gl_check.hpp"

namespace tui {

class ViewWidget;

enum class PresenterKind { Automatic, Raster, OpenGl };

class GlPresenter : public QOpenGLWidget {
 public:
  explicit GlPresenter(ViewWidget& view);
  // False once the context failed; the view then goes back to the raster presenter.
  bool healthy() const { return healthy_; }

 protected:
  void initializeGL() override;
  void paintGL() override;

 private:
  ViewWidget& view_;
  bool healthy_ = true;
};

// Whether a GL context on real hardware can be made here (software rasterisers such as
// llvmpipe are slower than the raster presenter, so they do not count). Runs on the
// check's worker: the context is made there, then the surface is asked for.
bool hardware_gl_available(const SurfaceSource& surface);
// Tests choose the presenter; Automatic follows the renderer choice.
void force_presenter(PresenterKind kind);
PresenterKind forced_presenter();

}  // namespace tui
