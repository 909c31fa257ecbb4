#include "window/view_widget.hpp"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QStyleHints>
#include <cmath>
#include <vector>

#include "status/error.hpp"
#include "host/host.hpp"
#include "device/registry_renderer_store.hpp"
#include "window/gl_check.hpp"
#include "window/gl_presenter.hpp"
#include "window/view_input.hpp"

namespace tui {

namespace {
constexpr int PROBE_MS = 3000;
constexpr int TOOLTIP_DELAY_MS = 600;
}  // namespace

ViewWidget::ViewWidget(QtView& view, QWidget* parent) : QWidget(parent), view_(view) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setAttribute(Qt::WA_InputMethodEnabled);
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  frame_timer_.setTimerType(Qt::PreciseTimer);
  frame_timer_.setSingleShot(true);
  QObject::connect(&frame_timer_, &QTimer::timeout, this, [this] { run_frame(); });
  animation_timer_.setTimerType(Qt::PreciseTimer);
  animation_timer_.setInterval(FRAME_INTERVAL_MS);
  QObject::connect(&animation_timer_, &QTimer::timeout, this, [this] { run_frame(); });
  caret_timer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&caret_timer_, &QTimer::timeout, this, [this] { view_input_caret_tick(*this); });
  tooltip_timer_.setSingleShot(true);
  QObject::connect(&tooltip_timer_, &QTimer::timeout, this, [this] { view_input_tooltip_due(*this); });
  view_input_attach(*this);
}

ViewWidget::~ViewWidget() { view_input_detach(*this); }

void ViewWidget::request_frame() {
  if (in_frame_) return;
  // Hidden or minimised windows get no paint events; frames still run at the fallback rate.
  if (!frame_timer_.isActive()) frame_timer_.start(isVisible() ? 0 : FRAME_INTERVAL_MS);
}

void ViewWidget::run_frame() {
  if (in_frame_ || !view_.host) return;
  in_frame_ = true;
  ++frames_run_;
  tui_host* host = view_.host;
  tui_host_retain(host);
  tui_host_stamp_clock(host);
  tui_host_frame(host);
  tui_host_release(host);
  in_frame_ = false;
}

void ViewWidget::paint_frame(const DisplayList* list, const AtomTable* atoms, std::uint32_t clear,
                             const tui_rect* damage, const tui_rect* item_bounds) {
  view_.dpi_scale = static_cast<float>(devicePixelRatioF());
  const QSize before = view_.frame.size();
  paint_view_frame(view_, list, atoms, clear, damage, item_bounds);
  QRect dirty = rect();
  if (damage && view_.frame.size() == before) {
    const float k = effective_scale(view_) / view_.dpi_scale;  // CSS px to widget px
    dirty = QRectF(damage->x * k, damage->y * k, damage->width * k, damage->height * k)
                .toAlignedRect()
                .adjusted(-1, -1, 1, 1);
  }
  present(dirty.intersected(rect()));
}

void ViewWidget::present(const QRect& dirty) {
  if (gl_ && !gl_->healthy()) {
    // The GL device failed: drop it and paint again now with the raster presenter, since
    // nothing else would ask for the retry.
    delete gl_;
    gl_ = nullptr;
    process_renderer_choice().device_released();
    update();
    request_frame();
    return;
  }
  if (gl_) {
    gl_->update();
  } else {
    update(dirty);
  }
}

void ViewWidget::use_gl_presenter() {
  if (gl_) return;
  gl_ = new GlPresenter(*this);
  gl_->setGeometry(rect());
  gl_->show();
}

void ViewWidget::schedule_frames(bool animating, float next_delay_ms) {
  if (animating) {
    if (!animation_timer_.isActive()) animation_timer_.start();
    return;
  }
  animation_timer_.stop();
  if (next_delay_ms > 0 && std::isfinite(next_delay_ms)) {
    frame_timer_.start(static_cast<int>(std::ceil(std::min(next_delay_ms, 3.6e6f))));
  }
}

void ViewWidget::set_caret_blink(bool on) {
  if (on == caret_on_) return;
  caret_on_ = on;
  caret_timer_.stop();
  if (!on) return;
  if (view_.host && view_.host->document) view_.host->document->caret_visible = 1;
  // Qt's flash time is a whole on-off cycle; 0 means a steady caret.
  const int flash = QApplication::styleHints()->cursorFlashTime();
  if (flash > 0) caret_timer_.start(flash / 2);
}

void ViewWidget::set_tooltip_timer(bool pending) {
  if (!pending) {
    tooltip_timer_.stop();
  } else if (!tooltip_timer_.isActive()) {
    tooltip_timer_.start(TOOLTIP_DELAY_MS);
  }
}

void ViewWidget::paintEvent(QPaintEvent* event) {
  if (view_.frame.isNull()) {
    request_frame();
    return;
  }
  QPainter p(this);
  // The frame holds device pixels; at the widget's pixel ratio it covers the widget exactly.
  QImage frame = view_.frame;
  frame.setDevicePixelRatio(devicePixelRatioF());
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.setClipRegion(event->region());
  p.drawImage(QPointF(0, 0), frame);
}

void ViewWidget::resizeEvent(QResizeEvent*) {
  if (gl_) gl_->setGeometry(rect());
  if (!view_.host) return;
  tui_host_sync_size(view_.host);
  // A visible window paints at once so a resize never shows a stale frame.
  if (isVisible() && width() > 0 && height() > 0) run_frame();
}

QVariant ViewWidget::inputMethodQuery(Qt::InputMethodQuery query) const { return view_input_query(*this, query); }

bool ViewWidget::event(QEvent* e) {
  if (view_input_event(*this, e)) return true;
  return QWidget::event(e);
}

namespace {

// Views attached while the hardware check runs; they move to the GL presenter when it says yes.
std::vector<QPointer<ViewWidget>>& views_awaiting_check() {
  static std::vector<QPointer<ViewWidget>> views;
  return views;
}

void on_hardware_answer(bool hardware) {
  process_renderer_choice().hardware_result(hardware);
  std::vector<QPointer<ViewWidget>> views;
  views.swap(views_awaiting_check());
  if (!hardware) return;
  QTimer::singleShot(PROBE_MS, [] { process_renderer_choice().probe_end(); });
  if (forced_presenter() != PresenterKind::Automatic) return;
  for (const QPointer<ViewWidget>& w : views) {
    if (w) w->use_gl_presenter();
  }
}

// The application ends: the worker is joined, and since the run did not die on the GPU, a probe
// still running ends with it.
void end_renderer_at_exit() {
  finish_hardware_check();
  views_awaiting_check().clear();
  process_renderer_choice().probe_end();
}

}  // namespace

// The GPU is used only when the renderer choice allows it (its durable probe record written
// first) and a hardware context exists; the probe ends after the first seconds on it. The
// context is tried on a thread of its own, so views present with the raster presenter until the
// answer comes.
bool gl_wanted(ViewWidget& widget) {
  switch (forced_presenter()) {
    case PresenterKind::Raster: return false;
    case PresenterKind::OpenGl: return true;
    default: break;
  }
  if (hardware_check_running()) {
    views_awaiting_check().emplace_back(&widget);
    return false;
  }
  RendererChoice& choice = process_renderer_choice();
  if (choice.probe_state() != RendererChoice::Probe::Undecided) return choice.gpu_in_use();
  if (!choice.probe_begin(filetime_now())) return false;
  views_awaiting_check().emplace_back(&widget);
  qAddPostRoutine(end_renderer_at_exit);
  start_hardware_check(on_hardware_answer);
  return false;
}

bool attach_widget(QtView& v, QWidget* parent) {
  v.widget = new ViewWidget(v, parent);
  v.dpi_scale = static_cast<float>(v.widget->devicePixelRatioF());
  if (gl_wanted(*v.widget)) v.widget->use_gl_presenter();
  v.widget->hide();
  return true;
}

void detach_widget(QtView& v) {
  if (!v.widget) return;
  ViewWidget* w = v.widget;
  v.widget = nullptr;
  delete w;
}

}  // namespace tui
