// The backend table of the Qt half. Offscreen views are sized by the host's bounds and keep
// their frame for the caller; widget views are filled in by the window code.
#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <cmath>
#include <cstring>
#include <new>

#include "status/error.hpp"
#include "device/registry_renderer_store.hpp"
#include "host/host.hpp"
#include "image/image_services.hpp"
#include "memory/memory.hpp"
#include "tarvoui_view/view.hpp"
#include "text/qt_text_backend.hpp"
#include "window/qt_view.hpp"
#include "window/view_widget.hpp"

namespace tui {
namespace {

// Only its address matters: it marks a parent as offscreen, and its value is never read.
int g_offscreen_token;

View* attach(tui_host* host, void* parent, bool) {
  if (!parent) {
    set_error("attach: parent is not a window");
    return nullptr;
  }
  // The nothrow form turns a failed allocation into an error message and a null result, instead of
  // an exception passing through the service table.
  auto* v = new (std::nothrow) QtView;
  if (!v) {
    set_error("out of memory");
    return nullptr;
  }
  v->host = host;
  // Must be tested before the cast below, since the token is not a QWidget.
  if (parent == &g_offscreen_token) {
    v->offscreen = true;
    return as_view(v);
  }
  if (!attach_widget(*v, static_cast<QWidget*>(parent))) {
    delete v;
    return nullptr;
  }
  return as_view(v);
}

void destroy(View* view) {
  if (!view) return;
  QtView* v = &qt_view(view);
  // Has to come before the delete, as it works on the view by reference.
  detach_widget(*v);
  delete v;
}

void show(View* view, bool on) {
  QtView& v = qt_view(view);
  v.visible = on;
  if (v.widget) v.widget->setVisible(v.visible);
}

void set_bounds(View* view, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
  QtView& v = qt_view(view);
  v.x = x;
  v.y = y;
  // Sizes are held at 1 or more, so an empty or negative box still leaves something to paint into.
  v.width = w > 0 ? w : 1;
  v.height = h > 0 ? h : 1;
  if (v.widget) v.widget->setGeometry(v.x, v.y, v.width, v.height);
}

void set_scale(View* view, float s) {
  QtView& v = qt_view(view);
  v.scale_override = s;
  // A new scale changes the client size in document units even though the device size stays the
  // same, so the host has to measure again.
  tui_host_sync_size(v.host);
}

void invalidate(View* view) {
  QtView& v = qt_view(view);
  if (v.widget) v.widget->request_frame();
}

void bring_to_top(View* view) {
  QtView& v = qt_view(view);
  if (v.widget) v.widget->raise();
}

// The client in device pixels (a widget's logical size times its pixel ratio; an offscreen
// view's bounds), divided by the scale in force.
void client_size(View* view, float* w, float* h) {
  const QtView& v = qt_view(view);
  const QSizeF device = v.widget ? QSizeF(v.widget->size()) * v.widget->devicePixelRatioF()
                                 : QSizeF(v.width, v.height);
  // For example, 1600 device pixels at scale 2 are 800 document units.
  const float k = effective_scale(v);
  *w = static_cast<float>(device.width()) / k;
  *h = static_cast<float>(device.height()) / k;
}

float scale_override(View* view) { return qt_view(view).scale_override; }
float dpi_scale(View* view) { return qt_view(view).dpi_scale; }
bool has_keyboard_focus(View* view) {
  const QtView& v = qt_view(view);
  // An offscreen view has no widget and so never has the focus.
  return v.widget && v.widget->hasFocus();
}

void win_paint(View* view, const DisplayList* list, const AtomTable* atoms, std::uint32_t clear,
               const tui_rect* damage, const tui_rect* item_bounds) {
  QtView& v = qt_view(view);
  // A widget view paints through its widget; an offscreen view goes straight to its own frame.
  if (v.widget) {
    v.widget->paint_frame(list, atoms, clear, damage, item_bounds);
  } else {
    paint_view_frame(v, list, atoms, clear, damage, item_bounds);
  }
}

void request_frames(View* view, bool animations_running, float next_delay_ms) {
  QtView& v = qt_view(view);
  // Nothing is scheduled for an offscreen view, so its caller drives the frames, as
  // render_offscreen does.
  if (v.widget) v.widget->schedule_frames(animations_running, next_delay_ms);
}

void set_caret_blink(View* view, bool on) {
  QtView& v = qt_view(view);
  if (v.widget) v.widget->set_caret_blink(on);
}

void set_tooltip_timer(View* view, bool pending) {
  QtView& v = qt_view(view);
  if (v.widget) v.widget->set_tooltip_timer(pending);
}

double clock_ms() {
  // Started by the first call, so times count from then and only differences between them mean
  // anything. The timer is monotonic where the system has such a clock.
  static QElapsedTimer timer = [] {
    QElapsedTimer t;
    t.start();
    return t;
  }();
  return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

int clipboard_get(void*, char** out_text, std::size_t* out_length) {
  if (!QGuiApplication::clipboard()) return 0;
  const QByteArray utf8 = QGuiApplication::clipboard()->text().toUtf8();
  if (utf8.isEmpty()) return 0;
  // The extra byte takes the terminating zero that QByteArray keeps after its data; the reported
  // length leaves it out. The caller owns the buffer and frees it with mem_free, as paste does.
  auto* copy = static_cast<char*>(mem_alloc(static_cast<std::size_t>(utf8.size()) + 1));
  if (!copy) return 0;
  std::memcpy(copy, utf8.constData(), static_cast<std::size_t>(utf8.size()) + 1);
  *out_text = copy;
  *out_length = static_cast<std::size_t>(utf8.size());
  return 1;
}

void clipboard_set(void*, const char* text, std::size_t length) {
  if (!QGuiApplication::clipboard()) return;
  QGuiApplication::clipboard()->setText(QString::fromUtf8(text, static_cast<qsizetype>(length)));
}

// Filled by position, so the entries must stay in the order of the PlatformServices fields.
const PlatformServices g_services = {
    attach,          destroy,         show,           set_bounds,         set_scale,       invalidate,
    bring_to_top,    client_size,     scale_override, dpi_scale,          has_keyboard_focus, win_paint,
    request_frames,  set_caret_blink, set_tooltip_timer, clock_ms,        clipboard_get,   clipboard_set,
    qt_text_measurer, image_layer_decoder,
};

}  // namespace

void paint_view_frame(QtView& v, const DisplayList* list, const AtomTable* atoms, std::uint32_t clear,
                      const tui_rect* damage, const tui_rect* item_bounds) {
  const float s = effective_scale(v);
  float cw = 0, ch = 0;
  client_size(as_view(&v), &cw, &ch);
  // Rounded up so a partly covered pixel is still painted: 100.5 units at scale 1.5 are 150.75 and
  // give 151. The floor of 1 avoids a null image.
  const QSize device(std::max(1, safe_int(std::ceil(cw * s))), std::max(1, safe_int(std::ceil(ch * s))));
  if (v.frame.size() != device) {
    v.frame = QImage(device, QImage::Format_ARGB32_Premultiplied);
    damage = nullptr;  // a new buffer holds nothing to keep
  }
  // Counted after the size check, so a resize is a full paint even if the caller passed damage.
  if (!damage) ++v.full_paints;
  ++v.frames_painted;
  v.painter.paint(v.frame, s, *list, atoms, clear, damage, item_bounds);
}

const PlatformServices& qt_services() { return g_services; }

}  // namespace tui

namespace tarvoui_view {

void install_qt_services() {
  // TARVOUI_SOFTWARE is read (and removed) while the process is still single-threaded.
  tui::process_renderer_choice().read_environment();
  tui::set_platform_services(&tui::qt_services());
}

void* offscreen_parent() { return &tui::g_offscreen_token; }

// A null image stands for a missing host or view. Otherwise the QImage shares its pixels with the
// view's frame until one of them is written to.
QImage view_frame(tui_host* host) {
  tui::View* v = host ? host->view : nullptr;
  return v ? tui::qt_view(v).frame : QImage();
}

QImage render_offscreen(tui_host* host, int width, int height, float scale) {
  if (!host) return {};
  // The first call attaches an offscreen view; later calls reuse the view the host already has.
  if (!host->view && tui_attach(host, offscreen_parent()) != 0) return {};
  tui::QtView& v = tui::qt_view(host->view);
  v.scale_override = scale > 0 ? scale : 1;
  // Bounds are device pixels, while width and height are document units: 400 at scale 1.5 becomes
  // 600. The scale is set first so that it is in force when the host takes the new bounds.
  tui_host_set_bounds(host, 0, 0, tui::safe_int(std::lround(width * v.scale_override)),
                      tui::safe_int(std::lround(height * v.scale_override)));
  tui_host_frame(host);
  return v.frame;
}

}  // namespace tarvoui_view
