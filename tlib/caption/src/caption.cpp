// The caption record: creation on a host, layout of the band, the grips and the owner's search
// panel, theme changes, the host's events, and detaching.
#include "tlib/caption.hpp"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QThread>
#include <QWindow>

#include <cmath>

#include "caption_fonts.hpp"
#include "caption_grip.hpp"
#include "caption_registry.hpp"

namespace tlib {
namespace {

// One logical pixel of frame around a host that is not maximised.
constexpr int HOST_FRAME = 1;
// Indices into grips_. The top edge has no grip: the band lies there and hit_test finds that edge
// itself.
constexpr int GRIP_LEFT = 0, GRIP_RIGHT = 1, GRIP_BOTTOM = 2;
constexpr int EDIT_MARGIN_AT_96 = 12;
constexpr int TITLE_GAP_AT_96 = 8;

// Converts a device length to logical pixels, rounding up so that the result is never too short:
// 50 device pixels at scale 1.5 give 34. The small subtraction keeps a quotient that is whole but
// for floating-point noise, such as 40 / 1.25 = 32, from becoming 33.
int logical_ceil(int device, qreal scale) { return static_cast<int>(std::ceil(device / scale - 1e-6)); }

// Runs an owner callback behind its guard; a callback re-entered meanwhile is not run again, and
// one installed while it ran replaces it.
template <class F, class... Args>
void run_guarded(F& slot, bool& running, Args&&... args) {
  if (!slot || running) return;
  // The copy keeps the callable alive if the callback clears or replaces its own slot, as detach()
  // does.
  F current = slot;
  running = true;
  current(std::forward<Args>(args)...);
  running = false;
}

}  // namespace

Caption* caption_create(QWidget* host, const CaptionOptions& options) {
  // A caption needs a top-level host living on the calling thread; anything else yields null,
  // which the caller has to check.
  if (!host || !host->isWindow() || host->thread() != QThread::currentThread()) return nullptr;
  // A detach still waiting for the event loop is finished now, before the new caption exists.
  for (Caption* older : host->findChildren<Caption*>(Qt::FindDirectChildrenOnly)) {
    // findChildren returned a separate list, so deleting a child here does not disturb the loop.
    // Qt drops the deferred deletion of an object that is deleted early.
    if (older->detach_pending()) delete older;
  }
  return new Caption(host, options);
}

// Outer size in logical pixels of a host that is not maximised: an 800 × 600 client at 96 DPI
// without the bottom line needs 802 × 634, from a 32-pixel band and one frame pixel on each side.
QSize caption_window_size(QSize client, int dpi, bool bottom_line) {
  if (dpi <= 0) dpi = DEFAULT_DPI;
  const qreal scale = dpi / qreal(DEFAULT_DPI);
  const int band = logical_ceil(caption_band_height(dpi, bottom_line), scale);
  return {client.width() + 2 * HOST_FRAME, client.height() + band + 2 * HOST_FRAME};
}

// The order matters. The grips must exist before layout_now, which dereferences them, and the
// frame is changed before the filter goes in, so the hide and show this causes are not handled by
// a half-built caption.
Caption::Caption(QWidget* host, const CaptionOptions& options) : QWidget(host), host_(host), options_(options) {
  setObjectName(QStringLiteral("TarvoUICaption"));
  // Qt does not clear the background before painting, so the paint code has to cover the whole
  // band.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Without tracking, moves arrive only while a button is held, and hovering would go unnoticed.
  setMouseTracking(true);
  active_ = host_->isActiveWindow();
  for (int i = 0; i < 3; ++i) grips_[i] = new CaptionGrip(this, host_);
  set_frameless(true);
  host_->installEventFilter(this);
  filtering_ = true;
  register_caption(this);
  layout_now();
  show();
}

// The destructor never touches the host's frame: it also runs while the host itself is being
// torn down. Owners that keep the host call caption_destroy.
Caption::~Caption() {
  unregister_caption(this);
  if (filtering_) host_->removeEventFilter(this);
  for (const auto& grip : grips_) delete grip.data();
}

void caption_destroy(Caption* caption) {
  if (!caption) return;
  // A detached caption has already given the frame back, so it is only deleted. Otherwise the
  // filter goes first, so that the host's hide and show in set_frameless do not come back to this
  // caption.
  if (caption->filtering_) {
    caption->host_->removeEventFilter(caption);
    caption->filtering_ = false;
    caption->set_frameless(false);
  }
  delete caption;
}

// Ends the caption's work at once but leaves the object alive until the event loop, or the next
// caption_create on this host, deletes it. The callbacks are cleared first so that no later step
// reaches the owner, and detach_pending_ stops place_grips from showing the grips again.
void Caption::detach() {
  free_area_ = nullptr;
  search_ = nullptr;
  image_button_ = nullptr;
  detach_pending_ = true;
  hide();
  for (const auto& grip : grips_) grip->hide();
  if (filtering_) {
    host_->removeEventFilter(this);
    filtering_ = false;
    set_frameless(false);
  }
  deleteLater();
}

void Caption::set_frameless(bool on) {
  if (host_->windowFlags().testFlag(Qt::FramelessWindowHint) == on) return;
  // Changing the flags of a shown window hides it; it comes back where it was.
  const bool shown = host_->isVisible();
  // Must be read before the flag changes. geometry() excludes the system frame, so the content
  // keeps its place while that frame comes or goes.
  const QRect geometry = host_->geometry();
  host_->setWindowFlag(Qt::FramelessWindowHint, on);
  if (shown) {
    host_->setGeometry(geometry);
    host_->show();
  }
}

qreal Caption::device_scale() const { return dpi() / qreal(DEFAULT_DPI); }

int Caption::dpi() const {
  // Derived from the device pixel ratio, so it matches the scaling Qt applies to logical sizes: a
  // ratio of 1.5 gives 144.
  const int d = static_cast<int>(std::lround(DEFAULT_DPI * host_->devicePixelRatioF()));
  return d > 0 ? d : DEFAULT_DPI;
}

// Rounds down, so a logical coordinate of 7 at scale 1.25 (8.75) falls in device pixel 8, and
// negative coordinates stay negative.
QPoint Caption::to_device(QPoint logical) const {
  const qreal s = device_scale();
  return {static_cast<int>(std::floor(logical.x() * s)), static_cast<int>(std::floor(logical.y() * s))};
}

bool Caption::host_zoomed() const { return host_->isMaximized() || host_->isFullScreen(); }

std::uint32_t Caption::background() const {
  // A colour set by the owner wins over the theme.
  return options_.background_set ? options_.background : caption_theme_colour(caption_theme_known(), caption_dark());
}

int Caption::frame_inset() const { return host_zoomed() ? 0 : HOST_FRAME; }

int Caption::band_height() const { return logical_ceil(caption_band_height(dpi(), options_.bottom_line), device_scale()); }

// The inverse of window_size_for_client while the host has its frame: an 802 × 634 host at 96 DPI
// without the line gives an 800 × 600 area at (1, 33).
QRect Caption::client_rect() const {
  const int f = frame_inset();
  return QRect(f, f + band_height(), host_->width() - 2 * f, host_->height() - 2 * f - band_height());
}

QSize Caption::window_size_for_client(QSize client) const {
  return caption_window_size(client, dpi(), options_.bottom_line);
}

CaptionShape Caption::shape() const {
  CaptionShape s;
  s.resizable = options_.resizable;
  s.dialog = options_.dialog;
  s.minimisable = options_.minimisable;
  s.maximisable = options_.maximisable;
  s.show_icon = options_.show_icon;
  s.bottom_line = options_.bottom_line;
  // State 2 hides the image button; every other value shows it.
  s.image_button = image_state_ != 2;
  s.search_button = search_shown_;
  return s;
}

CaptionGeometry Caption::geometry_now() const {
  // The geometry works in device pixels while width() is logical. The width must already be set by
  // layout_now.
  const int device_width = static_cast<int>(std::lround(width() * device_scale()));
  return caption_geometry(device_width, dpi(), caption_rtl(), shape());
}

HitTestFrame Caption::hit_frame() const {
  HitTestFrame f;
  const QPoint size = to_device(QPoint(host_->width(), host_->height()));
  f.window_width = size.x();
  f.window_height = size.y();
  // pos() is relative to the host, which makes it the caption origin that the hit test subtracts.
  const QPoint origin = to_device(pos());
  f.caption_x = origin.x();
  f.caption_y = origin.y();
  f.zoomed = host_zoomed();
  return f;
}

// Takes logical host coordinates. Only a free-band hit can be overridden by the search panel, so
// buttons, the system menu and resize edges keep priority over it.
CaptionHit Caption::hit_test(QPoint host_point) const {
  const QPoint p = to_device(host_point);
  CaptionHit hit = caption_hit_test(geometry_now(), shape(), hit_frame(), dpi(), p.x(), p.y());
  // The owner's search panel, while shown, takes its points for itself.
  if (hit.kind == CaptionHitKind::caption && search_panel_ && search_panel_->isVisible() &&
      search_panel_->geometry().contains(mapFromParent(host_point))) {
    return {};
  }
  return hit;
}

// Call this after any change to size, DPI or visible buttons. The band is placed first because
// geometry_now reads its width, and the signal goes out last so that listeners see the finished
// layout.
void Caption::layout_now() {
  const int f = frame_inset();
  setGeometry(f, f, host_->width() - 2 * f, band_height());
  raise();
  place_grips();
  if (search_panel_ && search_edit_) {
    const CaptionGeometry g = geometry_now();
    const qreal s = device_scale();
    const bool rtl = caption_rtl();
    // The inner edge of the buttons bounds the panel. With an 800-pixel band at 96 DPI and three
    // buttons it is 662, so the panel spans 0 to 662; right to left it is 138 and the panel starts
    // there.
    const int block = static_cast<int>(std::lround(g.button_block_edge / s));
    const int panel_width = std::max(1, rtl ? width() - block : block);
    // Leaves out the bottom line, which stays visible under the panel.
    const int caption_height = logical_ceil(g.caption_height, s);
    search_panel_->setGeometry(rtl ? block : 0, 0, panel_width, caption_height);
    const QFont font = caption_font(dpi(), s);
    int edit_height = QFontMetrics(font).height();
    if (edit_height <= 0) edit_height = logical_ceil(scale_for_dpi(16, dpi()), s);
    const int margin = logical_ceil(scale_for_dpi(EDIT_MARGIN_AT_96, dpi()), s);
    search_edit_->setFont(font);
    search_edit_->setGeometry(margin, (caption_height - edit_height) / 2, std::max(1, panel_width - 2 * margin),
                              edit_height);
    search_panel_->update();
  }
  update();
  emit client_rect_changed(client_rect());
}

void Caption::place_grips() {
  const bool on = options_.resizable && !host_zoomed() && !detach_pending_;
  // Half the resize zone, 4 logical pixels at 96 DPI, and at least one. The side grips start below
  // the band and stop above the bottom grip, which therefore owns both lower corners.
  const int t = std::max(1, logical_ceil(frame_thickness(dpi()), device_scale()) / 2);
  const int w = host_->width(), h = host_->height();
  const int top = band_height();
  grips_[GRIP_LEFT]->setGeometry(0, top, t, std::max(0, h - top - t));
  grips_[GRIP_RIGHT]->setGeometry(w - t, top, t, std::max(0, h - top - t));
  grips_[GRIP_BOTTOM]->setGeometry(0, h - t, w, t);
  for (const auto& grip : grips_) {
    grip->setVisible(on);
    // The client widget would otherwise cover the grips and take their mouse events.
    if (on) grip->raise();
  }
}

// Tells the owner which part of the band is left for its own content. It works in device pixels
// and converts at the end.
void Caption::report_free_rect() {
  if (!free_area_) return;
  const CaptionGeometry g = geometry_now();
  const bool rtl = caption_rtl();
  int left = g.title.left, right = g.title.right;
  if (draw_title_) {
    // Scale 1 yields a device-pixel font, matching the units of g.title.
    const QFont font = caption_font(dpi(), 1.0);
    const int title_width =
        QFontMetrics(font).horizontalAdvance(host_->windowTitle()) + scale_for_dpi(TITLE_GAP_AT_96, dpi());
    if (!rtl) {
      // A title too long for its space is clamped, which leaves an empty area rather than one
      // reaching under the buttons.
      left = std::min(g.title.right, g.title.left + title_width);
    } else {
      right = std::max(g.title.left, g.title.right - title_width);
    }
  } else if (!rtl) {
    // With no title drawn, the area begins right after the system-menu area, or at the band's edge
    // without an icon. The other end stays at the buttons.
    left = g.icon_shown ? g.menu_right : 0;
  } else {
    right = g.icon_shown ? g.menu_left : g.band_width;
  }
  // Device pixels of the band to logical host coordinates.
  const qreal s = device_scale();
  // QRect built from two points includes both corners, hence the - 1: edges 0 and 662 with x() = 1
  // give columns 1 to 662, a width of 662.
  const QRect area(QPoint(static_cast<int>(std::lround(left / s)) + x(), y()),
                   QPoint(static_cast<int>(std::lround(right / s)) + x() - 1,
                          y() + logical_ceil(g.caption_height, s) - 1));
  run_guarded(free_area_, free_area_running_, area);
}

void Caption::set_theme(const CaptionOptions& options) {
  options_ = options;
  // The options also decide the buttons, icon and bottom line, so a repaint alone would not do.
  layout_now();
  report_free_rect();
  host_->update();
}

void Caption::apply_theme(bool relayout) {
  if (relayout) {
    layout_now();
    report_free_rect();
  }
  update();
  host_->update();  // the frame
}

void Caption::set_draw_title(bool on) {
  draw_title_ = on;
  // Buttons and client area do not depend on the title, so no layout is needed.
  update();
  report_free_rect();
}

void Caption::set_search_button_shown(bool on) {
  search_shown_ = on;
  layout_now();
  report_free_rect();
}

void Caption::set_image_button_state(std::uint8_t state) {
  image_state_ = state;
  layout_now();
  report_free_rect();
}

void Caption::set_tooltip(const QString& text) { image_tip_ = text; }
void Caption::set_search_tooltip(const QString& text) { search_tip_ = text; }

void Caption::set_search_panel(QWidget* panel, QLineEdit* edit) {
  search_panel_ = panel;
  search_edit_ = edit;
  // Passing null for either one switches the search off, since open_search and layout_now need
  // both.
  if (!panel || !edit) return;
  panel->setParent(this);
  panel->hide();
  // textChanged also fires for changes made in code, so clearing a non-empty field in close_search
  // reports an empty text before the closed event.
  connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) {
    run_guarded(search_, search_running_, SearchEvent{SearchEventKind::text_changed, text.toStdString()});
  });
  connect(edit, &QLineEdit::returnPressed, this, [this] {
    run_guarded(search_, search_running_, SearchEvent{SearchEventKind::submitted, {}});
  });
  connect(edit, &QLineEdit::editingFinished, this, [this] {
    // Focus left: an empty search that lost the focus closes.
    if (search_panel_ && search_panel_->isVisible() && search_edit_ && !search_edit_->hasFocus() &&
        search_edit_->text().isEmpty()) {
      close_search();
    }
  });
  layout_now();
}

void Caption::open_search() {
  if (!search_panel_ || !search_edit_) return;
  reset_mouse();
  search_panel_->raise();
  search_panel_->show();
  search_edit_->setFocus(Qt::OtherFocusReason);
}

void Caption::close_search() {
  // Hiding the panel can take the focus from the field and lead back here; the visibility test
  // ends that second call.
  if (!search_panel_ || !search_panel_->isVisible()) return;
  search_panel_->hide();
  if (search_edit_) search_edit_->clear();
  // Queued so that closing from inside the search callback still reports: run_guarded would drop a
  // direct nested call. Qt discards the queued call if the caption is destroyed first.
  QMetaObject::invokeMethod(
      this, [this] { run_guarded(search_, search_running_, SearchEvent{SearchEventKind::closed, {}}); },
      Qt::QueuedConnection);
}

// Only observes the host: it returns false for the host's events, so the host still handles them
// afterwards.
bool Caption::eventFilter(QObject* watched, QEvent* event) {
  if (watched != host_) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::Resize:
    case QEvent::WindowStateChange:
    case QEvent::ScreenChangeInternal:
      // A minimised host has no useful size to lay out; restoring it brings another state change.
      if (!host_->isMinimized()) {
        layout_now();
        report_free_rect();
      } else {
        reset_mouse();
      }
      break;
    case QEvent::ActivationChange:
      active_ = host_->isActiveWindow();
      // A search with text in it stays open when the window loses activation.
      if (!active_ && search_panel_ && search_panel_->isVisible() && (!search_edit_ || search_edit_->text().isEmpty()))
        close_search();
      update();
      host_->update();
      break;
    case QEvent::WindowTitleChange:
      update();
      if (draw_title_) report_free_rect();
      break;
    case QEvent::WindowIconChange:
      update();
      break;
    case QEvent::Hide:
      reset_mouse();
      break;
    // Qt allows painting on a widget only during its paint event. The filter runs before the
    // host's own paintEvent, which can draw over this frame.
    case QEvent::Paint:
      paint_host_frame();
      break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: {
      // The frame pixels around the band belong to the host itself.
      auto* mouse = static_cast<QMouseEvent*>(event);
      const QPoint global = mouse->globalPosition().toPoint();
      if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
        begin_press(hit_test(mouse->position().toPoint()), global);
      } else if (event->type() == QEvent::MouseMove) {
        follow_pointer(global, mouse->buttons());
      } else if (mouse->button() == Qt::LeftButton) {
        end_press();
      }
      break;
    }
    default:
      break;
  }
  return false;
}

void Caption::paint_host_frame() {
  if (frame_inset() == 0) return;
  QPainter p(host_);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor::fromRgb(caption_frame_colour(caption_dark(), active_, background())));
  const int w = host_->width(), h = host_->height();
  // Filled rectangles without a pen cover exactly their size; a pen would add a pixel to each.
  p.drawRect(0, 0, w, HOST_FRAME);
  p.drawRect(0, h - HOST_FRAME, w, HOST_FRAME);
  p.drawRect(0, 0, HOST_FRAME, h);
  p.drawRect(w - HOST_FRAME, 0, HOST_FRAME, h);
}

}  // namespace tlib
