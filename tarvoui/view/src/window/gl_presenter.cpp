/*
 * Draws the view's finished frame through OpenGL and tells hardware drivers from software ones.
 */
#include "window/gl_presenter.hpp"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPainter>

#include "window/view_widget.hpp"

namespace tui {
namespace {

PresenterKind g_forced = PresenterKind::Automatic;

}  // namespace

GlPresenter::GlPresenter(ViewWidget& view) : QOpenGLWidget(&view), view_(view) {
  setAttribute(Qt::WA_TransparentForMouseEvents);  // input stays with the view
  setFocusPolicy(Qt::NoFocus);
}

void GlPresenter::initializeGL() {
  healthy_ = context() && context()->isValid();
}

void GlPresenter::paintGL() {
  const QImage& frame = view_.view().frame;
  if (!healthy_ || frame.isNull()) return;
  QPainter p(this);
  // Replaces the target pixels, alpha included, instead of blending over them.
  p.setCompositionMode(QPainter::CompositionMode_Source);
  QImage shown = frame;
  // Set on a shallow copy, so the view's frame keeps its own ratio. At ratio 2, 800 image pixels
  // cover 400 logical units, one per device pixel.
  shown.setDevicePixelRatio(devicePixelRatioF());
  p.drawImage(QPointF(0, 0), shown);
}

bool hardware_gl_available(const SurfaceSource& surface) {
  QOpenGLContext context;
  if (!context.create()) return false;
  QOffscreenSurface* target = surface();
  if (!target || !context.makeCurrent(target)) return false;
  const auto* renderer = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
  // Copied while the context is still current. A missing renderer name stays empty and counts as
  // no hardware.
  const QByteArray name = renderer ? QByteArray(renderer).toLower() : QByteArray();
  context.doneCurrent();
  return !name.isEmpty() && !name.contains("llvmpipe") && !name.contains("softpipe") && !name.contains("swrast");
}

void force_presenter(PresenterKind kind) { g_forced = kind; }
PresenterKind forced_presenter() { return g_forced; }

}  // namespace tui
