/*
 * Shows a clickable strip that follows a host window, one per process. `open_update_bar` checks
 * its arguments on the calling thread, then posts a task to the GUI thread that closes the earlier
 * bar and creates the next. From then on the host's events reach the bar through an event filter,
 * and `place()` recomputes its position or hides it. A left click closes the bar and hands the URL
 * to `open_url`.
 */
#include "tlib/dialog/update_bar.hpp"

#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <string>

#include "gui_thread.hpp"
#include "tlib/dialog/shell.hpp"
#include "update_bar_geometry.hpp"

namespace tlib::dialog {

namespace {

constexpr QRgb BAR_FILL = 0xFFFFFF;
constexpr QRgb BAR_FRAME = 0xCCCCCC;
constexpr QRgb BAR_TEXT = 0xFF0000;

// A strip that never takes focus and follows its host's window.
class UpdateBar : public QWidget {
 public:
  // The host is also the Qt parent, so the bar is deleted with it and the raw `host_` pointer does
  // not outlive its window.
  UpdateBar(QWidget* host, const QString& label, std::string url)
      : QWidget(host, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                          Qt::NoDropShadowWindowHint),
        host_(host),
        label_(label),
        url_(std::move(url)) {
    setObjectName(UPDATE_BAR_NAME);
    // Closing deletes the object, which in turn clears `g_open_bar`, a `QPointer`.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    host_->installEventFilter(this);
  }

  void place() {
    if (!host_->isVisible() || host_->isMinimized()) {
      hide();
      return;
    }
    const QRect frame = host_->frameGeometry();
    QScreen* screen = QGuiApplication::screenAt(frame.center());
    // `screenAt` returns null when the frame's centre lies on no screen, as with a window dragged
    // mostly out of view.
    if (!screen) screen = host_->screen();
    // An empty rectangle is invalid, which makes `bar_geometry` keep the bar below the host.
    const QRect work = screen ? screen->availableGeometry() : QRect();
    setGeometry(detail::bar_geometry(frame, work, host_->devicePixelRatioF()));
    if (!isVisible()) show();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched == host_) {
      switch (e->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::WindowStateChange:
        case QEvent::ScreenChangeInternal:
          place();
          break;
        default:
          break;
      }
    }
    // The base filter returns false, so the host still handles the events seen here.
    return QWidget::eventFilter(watched, e);
  }

  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgb(BAR_FILL));
    p.setPen(QColor::fromRgb(BAR_FRAME));
    // A one-pixel outline extends one pixel past the rectangle's size, so 300 by 28 is drawn as
    // 299 by 27 to keep the right and bottom edges visible.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.setPen(QColor::fromRgb(BAR_TEXT));
    p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, label_);
  }

  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton) return;
    const std::string url = url_;  // the bar is gone before the opener starts
    close();
    (void)open_url(url);
  }

 private:
  QWidget* host_;
  QString label_;
  std::string url_;
};

// The bar open in this process; touched on the GUI thread only.
QPointer<UpdateBar> g_open_bar;

tlib::KindError error(std::string_view kind, std::string message) { return tlib::kind_error_new(kind, std::move(message)); }

}  // namespace

std::expected<void, tlib::KindError> open_update_bar(const QPointer<QWidget>& host, std::string_view label,
                                                     std::string_view url) {
  if (url.empty()) return std::unexpected(error("empty_url", "알림 바에 URL 이 없습니다."));
  if (host.isNull()) return std::unexpected(error("no_host", "알림 바는 호스트 창 핸들을 요구합니다."));
  // The views may point at memory that is gone when the task runs, so it captures owned copies.
  const QString text = QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size()));
  const std::string target(url);
  QPointer<QWidget> watched = host;
  const bool posted = detail::post_to_gui_thread([watched, text, target] {
    if (g_open_bar) g_open_bar->close();
    if (!watched) return;  // the host went while the call was on its way
    // `window()` climbs from a child widget to its top-level window, whose frame and state the bar
    // follows.
    g_open_bar = new UpdateBar(watched->window(), text, target);
    g_open_bar->place();
  });
  // Success means only that the task was posted; the bar appears later.
  if (!posted) return std::unexpected(error("spawn_failed", "바 스레드를 만들지 못했습니다: no widget application is running"));
  return {};
}

void close_update_bar() {
  (void)detail::post_to_gui_thread([] {
    if (g_open_bar) g_open_bar->close();
  });
}

}  // namespace tlib::dialog
