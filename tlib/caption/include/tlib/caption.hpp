// A custom-drawn title bar for a frameless top-level QWidget.
//
// `caption_create` turns the host frameless, lays the caption band over the top of it and
// watches the host's events (resizes, activation, title, icon, window state). The band drags
// the window, its edges and the host's other edges resize it (through the window manager, or by
// hand when none answers), its icon area opens our own system menu, and its buttons minimise,
// maximise or restore and close. The host keeps a one-pixel frame while it is not maximised.
//
// Threads: a caption and its host live on the GUI thread; `caption_create` refuses any other.
// The theme flags may be written from any thread, and `caption_broadcast_theme` from another
// thread is queued to each caption's thread.
#pragma once

#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>

#include "tlib/caption_colours.hpp"
#include "tlib/caption_geometry.hpp"

class QLineEdit;
class QMenu;

namespace tlib {

struct CaptionOptions {
  bool background_set = false;
  std::uint32_t background = 0;  // 0xRRGGBB, used when background_set
  bool bottom_line = false;      // a one-pixel line under the band, in the colours below
  std::uint32_t line_active = DEFAULT_LINE_ACTIVE;
  std::uint32_t line_inactive = DEFAULT_LINE_INACTIVE;
  bool resizable = true;  // gates the maximise button and the resize edges
  bool dialog = false;    // no minimise and no maximise, whatever the next two say
  bool minimisable = true;
  bool maximisable = true;
  bool show_icon = true;  // the host's icon at the outer side, with a system-menu area
};

enum class SearchEventKind : std::uint8_t { text_changed, closed, submitted };

struct SearchEvent {
  SearchEventKind kind;
  std::string text;  // UTF-8, for text_changed
};

// Texts of the system menu; the owner passes translated ones.
struct SystemMenuTexts {
  QString restore = QStringLiteral("Restore");
  QString move = QStringLiteral("Move");
  QString size = QStringLiteral("Size");
  QString minimise = QStringLiteral("Minimise");
  QString maximise = QStringLiteral("Maximise");
  QString close = QStringLiteral("Close");
};

// Commands of the system menu, as the actions' data.
enum class SystemCommand : std::uint8_t { restore, move, size, minimise, maximise, close };

class CaptionGrip;

class Caption : public QWidget {
  Q_OBJECT

 public:
  ~Caption() override;

  QWidget* host() const { return host_; }
  const CaptionOptions& options() const { return options_; }
  int dpi() const;
  bool is_active() const { return active_; }
  bool detach_pending() const { return detach_pending_; }
  std::uint8_t hover_button() const { return hover_; }
  std::uint8_t pressed_button() const { return pressed_; }

  // Band height in the host's logical pixels (caption plus bottom line).
  int band_height() const;
  // The host's frame inset on each side, 0 while maximised.
  int frame_inset() const;
  // The part of the host below the band and inside the frame, in host coordinates.
  QRect client_rect() const;
  // The host's outer size for a client area of that size below the band.
  QSize window_size_for_client(QSize client) const;

  CaptionGeometry geometry_now() const;
  CaptionShape shape() const;
  // A point in host coordinates.
  CaptionHit hit_test(QPoint host_point) const;

  void set_theme(const CaptionOptions& options);
  void set_draw_title(bool on);
  void set_search_button_shown(bool on);
  // 2 hides the image button; otherwise bit 0 picks the variant (0 settings, 1 plus).
  void set_image_button_state(std::uint8_t state);
  void set_tooltip(const QString& text);
  void set_search_tooltip(const QString& text);
  void set_system_menu_texts(const SystemMenuTexts& texts) { menu_texts_ = texts; }
  // The owner's panel and edit control; the caption only places, shows and hides them.
  void set_search_panel(QWidget* panel, QLineEdit* edit);
  void open_search();
  void close_search();

  void set_free_area_callback(std::function<void(QRect)> callback) { free_area_ = std::move(callback); }
  void set_search_callback(std::function<void(const SearchEvent&)> callback) { search_ = std::move(callback); }
  void set_image_button_callback(std::function<void()> callback) { image_button_ = std::move(callback); }

  void layout_now();
  void report_free_rect();
  void toggle_maximize();
  void reset_mouse();
  // The system menu with its greyed items, owned by the caller; shown by show_system_menu.
  QMenu* build_system_menu(QWidget* parent) const;
  void show_system_menu(QPoint global_point);
  // Re-reads the process-wide theme flags; with relayout, lays out and reports the free area.
  void apply_theme(bool relayout);

  // The owner lets go: the callbacks are dropped at once, the host gets its frame back and the
  // record goes after the event loop's next turn.
  void detach();

 signals:
  // The client area below the band changed (size, maximised, DPI or theme).
  void client_rect_changed(QRect client);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend Caption* caption_create(QWidget* host, const CaptionOptions& options);
  friend void caption_destroy(Caption* caption);
  friend class CaptionGrip;
  Caption(QWidget* host, const CaptionOptions& options);

  std::uint32_t background() const;
  bool host_zoomed() const;
  qreal device_scale() const;
  QPoint to_device(QPoint logical) const;
  HitTestFrame hit_frame() const;
  void set_hover(std::uint8_t button);
  void set_frameless(bool on);
  void place_grips();
  void paint_host_frame();
  void act_on_button(CaptionButtonKind kind);
  void run_command(SystemCommand command);

  // Dragging and resizing: through the window manager, else by hand.
  void begin_press(CaptionHit hit, QPoint global);
  bool follow_pointer(QPoint global, Qt::MouseButtons buttons);
  void end_press();

  QWidget* host_;
  CaptionOptions options_;
  SystemMenuTexts menu_texts_;
  bool active_ = false;
  std::uint8_t hover_ = NO_CAPTION_BUTTON;
  std::uint8_t pressed_ = NO_CAPTION_BUTTON;
  bool draw_title_ = true;
  bool search_shown_ = false;
  std::uint8_t image_state_ = 2;
  bool detach_pending_ = false;
  bool filtering_ = false;
  QString image_tip_, search_tip_;
  QPointer<QWidget> search_panel_;
  QPointer<QLineEdit> search_edit_;
  std::function<void(QRect)> free_area_;
  std::function<void(const SearchEvent&)> search_;
  std::function<void()> image_button_;
  bool free_area_running_ = false;
  bool search_running_ = false;
  bool image_running_ = false;
  bool menu_press_cancelled_ = false;
  QPointer<CaptionGrip> grips_[3];

  // Pointer work started by a press on the band or an edge.
  enum class Drag : std::uint8_t { none, pending_move, manual_move, manual_resize, system };
  Drag drag_ = Drag::none;
  std::uint8_t drag_edges_ = 0;
  QPoint press_global_;
  QRect press_geometry_;
};

// None for a null host, a host that is not a top-level widget, or a call off the host's thread.
// Captions of this host whose detach is pending are finished first.
Caption* caption_create(QWidget* host, const CaptionOptions& options);

// Removes the caption and gives the host its normal frame back. Deleting a caption directly
// (as the host's own teardown does) leaves the host's frame alone.
void caption_destroy(Caption* caption);

// Outer size of a host whose client area below the band is that large, in logical pixels.
QSize caption_window_size(QSize client, int dpi, bool bottom_line);

// Process-wide theme flags, read by every caption when it paints.
void caption_set_rtl(bool rtl);
void caption_set_dark(bool dark);
void caption_set_theme_known(bool known);
bool caption_rtl();
bool caption_dark();
bool caption_theme_known();
// Asks every live caption to re-read the flags; captions of other threads get it queued.
void caption_broadcast_theme(bool relayout);

}  // namespace tlib
